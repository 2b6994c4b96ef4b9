/*
 * Exercises the metadata editor window, the file information tab and the main window's ways of
 * opening the editor. The MetadataEditor fixture builds an editor over the shipped catalogue whose
 * output format comes through a lambda reading the chosen member, so a test switches formats by
 * assigning chosen. Edits go into a working copy that reaches the row's dicToMetadata only when OK
 * is clicked. Cover pictures are decoded away from the main thread and appear only after
 * deliverDecodedCovers. MetadataFromMainWindow drives a full app delegate and runs its checks from
 * a timer while the editor's modal loop is open.
 */
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"

#include "platform/GeometryText.h"
#include "platform/SystemBeep.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "shell/QVAppDelegate.h"
#include "shell/QVFileInfoViewController.h"
#include "shell/QVMenuHandleCltr.h"
#include "shell/QVMetadataEditWndCtlr.h"
#include "tags/MTEAudioCreator.h"
#include "tags/MTEFileType.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagText.h"
#include "views/QVCoverThumbnails.h"
#include "views/QVDraggingImageView.h"
#include "views/QVTipsView.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Short form for building tag keys and plain values from Latin-1 literals.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// A handler of the family of fileType, as the loader leaves it.
std::shared_ptr<MTEAudioFile> handlerOf(int fileType, const QString& tagVersion = {}) {
    // The handler gets its file type, the tag key map of that type's family and a tag version
    // text, which are the fields the tests below read.
    auto handler = MTEAudioCreator::makeHandlerOfType(fileType);
    handler->eumFileType = fileType;
    handler->dicMap = MTETagKeyMap::familyMap(MTETagKeyMap::familyOfFileType(fileType));
    handler->strTagVersion = tagVersion;
    return handler;
}

std::shared_ptr<QVMusicInfo> taggedRow(const QString& path, int fileType, const QVariantMap& tags) {
    // Every tagged row lasts 3725 s, which the information tab shows as " 1:2:05". It carries an
    // ID3 tag version text whatever its file type, unless a test overrides it.
    auto row = makeRow(path, 3725.0);
    row->metHandler = handlerOf(fileType, QStringLiteral("ID3 V2.3.0"));
    row->dicToMetadata = tags;
    return row;
}

QImage picture(int width, int height, QColor color = QColor(200, 40, 60)) {
    // A solid RGB32 image of the given size and colour, so its size after encoding and decoding
    // can be checked.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Runs until every cover the editor asked for has been decoded and delivered.
void deliverDecodedCovers() {
    // Waits up to 60000 ms for every pending decode, then processes events so the queued results
    // reach the widgets before the test reads them.
    ASSERT_TRUE(QVCoverThumbnails::waitForAllDecodes(60000));
    QCoreApplication::processEvents();
}

// A picture file of this size and a file that is no picture, side by side in a new folder;
// empty names when they cannot be written.
struct PictureFiles {
    // The second file has a .png name but holds plain text, so it must be refused by its content
    // and not by its extension.
    QString picture;
    QString notImage;
};
PictureFiles pictureFiles(const QString& pictureName, int width, int height) {
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("pictures"));
    const PictureFiles files{folder + u'/' + pictureName, folder + QStringLiteral("/notes.png")};
    // If either write fails, empty paths are returned, which the callers turn into an assertion
    // failure.
    if (!picture(width, height).save(files.picture) || !writeFile(files.notImage, "not a picture"))
        return {};
    return files;
}

struct MetadataEditor : ::testing::Test {
    // The tag map info is prepared before the editor is built, and the beep counter is reset so
    // counts start from the same point.
    void SetUp() override {
        TestEnvironment::reset();
        QVAppDelegate::prepareMusicTagMapInfo();
        SystemBeep::resetCount();
        chosen = shippedCatalogue().getFormatWithName(QStringLiteral("MP3"));
        editor =
            std::make_unique<QVMetadataEditWndCtlr>(shippedCatalogue(), [this] { return chosen; });
        editor->setUserPrompts(prompts);
    }

    // Looks up a child widget by object name; the result is nullptr when no child has that name.
    template <typename T> T* child(const char* name) const {
        return editor->findChild<T*>(QLatin1String(name));
    }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    // Ctrl+A first selects the field's whole text, so the typed text replaces what was there
    // instead of adding to it.
    void type(QWidget* widget, const QString& text) {
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        typeText(widget, text);
    }

    // The editor's format lambda reads this member each time it is called, so reassigning it
    // changes the output format the editor is given from then on.
    std::optional<QVFormatSetting> chosen;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    std::unique_ptr<QVMetadataEditWndCtlr> editor;
};

TEST_F(MetadataEditor, TypedTagsReachTheRowOnlyOnOk) {
    // Four ways of leaving the editor are tried, each on a fresh row. Only OK copies the typed
    // title, year and lyrics into dicToMetadata under TIT2, TDRC and USLT; the other three leave
    // the row's entries as they were.
    const QVariantMap before = {{key("TIT2"), key("Old title")}, {key("TPE1"), key("Old artist")}};
    struct Case {
        const char* name;
        std::function<void(QVMetadataEditWndCtlr&)> leave;
        bool kept;
    } cases[] = {
        {"ok", [](QVMetadataEditWndCtlr& e) { e.okButton()->click(); }, true},
        {"cancel", [](QVMetadataEditWndCtlr& e) { e.cancelButton()->click(); }, false},
        {"escape", [](QVMetadataEditWndCtlr& e) { QTest::keyClick(&e, Qt::Key_Escape); }, false},
        {"close box", [](QVMetadataEditWndCtlr& e) { e.close(); }, false},
    };
    for (const Case& c : cases) {
        auto row = taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, before);
        editor->setMusicInfo(row);
        editor->show();
        type(field("_tfTitle"), key("New title"));
        type(field("_tfYear"), key("1999"));
        // The lyrics field is on its own tab, which is made current before typing into it.
        editor->findChild<QTabWidget*>()->setCurrentIndex(QVMetadataEditWndCtlr::kTabLyrics);
        QTest::keyClicks(child<QPlainTextEdit>("_tvLycirs"), key("la la"));
        c.leave(*editor);
        EXPECT_FALSE(editor->isVisible()) << c.name;
        QVariantMap expected = before;
        if (c.kept) {
            expected.insert(key("TIT2"), key("New title"));
            expected.insert(key("TDRC"), key("1999"));
            expected.insert(key("USLT"), key("la la"));
        }
        EXPECT_EQ(row->dicToMetadata, expected) << c.name;
        // The file's own tags, kept by the handler, are never touched.
        EXPECT_TRUE(row->metHandler->dicReadInfo.value(key("TIT2")).toString().isEmpty());
        // Returns to the tags tab so the next case types into fields that are on the current tab.
        editor->tabView()->setCurrentIndex(QVMetadataEditWndCtlr::kTabTags);
    }
}

// Visiting each of the four tabs and coming back must not add empty entries to the working copy,
// so OK writes back exactly the one entry the row had.
TEST_F(MetadataEditor, ShowingEveryTabAddsNoEntries) {
    const QVariantMap before = {{key("\u00A9nam"), key("Title")}};
    auto row = taggedRow(key("/music/song.m4a"), MTEFileTypeM4A, before);
    editor->setMusicInfo(row);
    for (int tab = 0; tab < 4; ++tab)
        editor->tabView()->setCurrentIndex(tab);
    editor->tabView()->setCurrentIndex(0);
    EXPECT_EQ(editor->workingCopy(), std::optional<QVariantMap>(before));
    editor->okButton()->click();
    EXPECT_EQ(row->dicToMetadata, before);
}

// The comment is stored from the widget's text after the keystroke: "ab" with "c" typed at the end
// becomes "abc", not the text from before the change.
TEST_F(MetadataEditor, CommentsStoreTheTextAfterTheChange) {
    auto row = taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, {{key("COMM"), key("ab")}});
    editor->setMusicInfo(row);
    auto* comments = child<QPlainTextEdit>("_tvComments");
    comments->moveCursor(QTextCursor::End);
    QTest::keyClicks(comments, key("c"));
    EXPECT_EQ(editor->workingCopy()->value(key("COMM")), QVariant(key("abc")));
}

TEST_F(MetadataEditor, FieldsFollowWhatTheRowAndTheOutputFormatAllow) {
    // Each case pairs a row's file type and handler with an output format, then gives the expected
    // state: whether the tags may be edited at all and whether the grouping field is enabled.
    struct Case {
        const char* name;
        const char* format;
        bool withHandler;
        int fileType;
        bool editable;
        bool groupingEnabled;
    } cases[] = {
        {"mp3 row to MP3", "MP3", true, MTEFileTypeMpeg, true, true},
        {"m4a row to AAC: MP4 has no grouping", "AAC", true, MTEFileTypeM4A, true, false},
        {"wav row to FLAC", "FLAC", true, MTEFileTypeOther, true, true},
        {"mp3 row to WAV", "WAV", true, MTEFileTypeMpeg, true, true},
        {"mp3 row to AC3: AC3 holds no tags", "AC3", true, MTEFileTypeMpeg, false, true},
        {"row without tag handler", "MP3", false, MTEFileTypeMpeg, false, false},
        {"mp3 row to MP3 after the band", "MP3", true, MTEFileTypeMpeg, true, true},
    };
    // The last case repeats the first after the AC3 and handler-less cases have shown the band, so
    // it checks that the band is hidden again.
    for (const Case& c : cases) {
        // chosen is assigned before setMusicInfo so the editor sees this case's format for the new
        // row.
        chosen = shippedCatalogue().getFormatWithName(QLatin1String(c.format));
        auto row = taggedRow(key("/music/a.x"), c.fileType, {});
        if (!c.withHandler)
            row->metHandler.reset();
        editor->setMusicInfo(row);
        editor->show();
        // A 1 ms wait lets the events posted by show run before the checks.
        QTest::qWait(1);
        EXPECT_EQ(editor->isCanEditable(), c.editable) << c.name;
        EXPECT_EQ(field("_tfTitle")->isReadOnly(), !c.editable) << c.name;
        EXPECT_EQ(child<QPlainTextEdit>("_tvLycirs")->isReadOnly(), !c.editable) << c.name;
        EXPECT_EQ(editor->cancelButton()->isEnabled(), c.editable) << c.name;
        EXPECT_EQ(editor->artworkWell()->isEnabled(), c.editable) << c.name;
        EXPECT_EQ(field("_tfGrouping")->isEnabled(), c.groupingEnabled) << c.name;
        // Previous and Next stay off: the opener answers for neither.
        EXPECT_FALSE(child<QPushButton>("_btnPre")->isEnabled()) << c.name;
        EXPECT_FALSE(child<QPushButton>("_btnNext")->isEnabled()) << c.name;

        QVTipsView* band = editor->tipsView();
        ASSERT_NE(band, nullptr);
        // The band's text is the same fixed list in every case; only its visibility changes, shown
        // exactly when editing is locked.
        EXPECT_EQ(band->tipsStr(),
                  key("Supports only MP3, AAC, ALAC, Ringtone, FLAC, MPEG-2 Audio, WAV, AIFF, OGG, "
                      "Opus, WMA, CAF."));
        EXPECT_EQ(band->isVisibleTo(editor.get()), !c.editable) << c.name;
        // The window fits its contents, with the band or without it, and keeps that height.
        EXPECT_GE(editor->height(), editor->layout()->totalMinimumSize().height()) << c.name;
        EXPECT_EQ(editor->maximumHeight(), editor->height()) << c.name;
        // The band's text is whole and it hides no field or label.
        EXPECT_EQ(layoutFaults(editor.get(), controlsOf(editor.get())), QStringList()) << c.name;
        // Typing into a locked field changes nothing; OK leaves the row as it was.
        QTest::keyClicks(field("_tfTitle"), key("xyz"));
        editor->okButton()->click();
        EXPECT_TRUE(row->dicToMetadata.isEmpty() == !c.editable) << c.name;
    }
}

TEST_F(MetadataEditor, PictureAddRemoveAndRefusedFiles) {
    // The picture's file name starts with a dash and holds quotes, so a path with such characters
    // is exercised.
    const auto [png, notImage] = pictureFiles(QStringLiteral("-front 'cover'.png"), 600, 300);
    ASSERT_FALSE(png.isEmpty());
    const QByteArray jpeg = jpegBytesOf(picture(50, 40, Qt::blue));
    auto row = taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, {{key("APIC"), jpeg}});
    QString answer;
    QStringList offered;
    // The chooser records the types it was offered and returns whatever answer holds at that
    // moment; an empty answer stands for a cancelled panel.
    editor->setImageChooser([&](QWidget*, const QStringList& types) {
        offered = types;
        return answer;
    });
    editor->setMusicInfo(row);
    editor->tabView()->setCurrentIndex(QVMetadataEditWndCtlr::kTabArtwork);
    // Right after setMusicInfo the row's cover is not decoded yet, so the well and the base image
    // are both still empty.
    EXPECT_TRUE(editor->artworkWell()->image().isNull() && editor->imgChangeBase().isNull())
        << "decoded on the main thread";
    deliverDecodedCovers();
    EXPECT_EQ(editor->artworkWell()->image().size(), QSize(50, 40));
    EXPECT_EQ(editor->imgChangeBase().size(), QSize(50, 40));
    auto* add = child<QPushButton>("_btnAddImg");

    answer = notImage; // refused in words; the old picture stays
    add->click();
    EXPECT_EQ(offered, (QStringList{key("PNG"), key("JPEG"), key("JPG")}));
    EXPECT_EQ(prompts->alerts.size(), 1u);
    EXPECT_EQ(editor->workingCopy()->value(key("APIC")).toByteArray(), jpeg);

    answer = QString(); // the panel was cancelled
    add->click();
    EXPECT_EQ(editor->workingCopy()->value(key("APIC")).toByteArray(), jpeg);

    // Taking the picture stores it whole in the working copy and also as the base image that the
    // slider scales from.
    answer = png;
    add->click();
    EXPECT_EQ(editor->imgChangeBase().size(), QSize(600, 300));
    EXPECT_EQ(editor->scaleSlider()->value(), 100); // larger than the well: own size
    EXPECT_EQ(MTETagText::imageOfValue(editor->workingCopy()->value(key("APIC"))).size(),
              QSize(600, 300));

    // Deleting clears both the shown image and the base image; OK then removes APIC from the row
    // instead of writing an empty value.
    child<QPushButton>("_btnDeleteImg")->click();
    EXPECT_TRUE(editor->artworkWell()->image().isNull());
    EXPECT_TRUE(editor->imgChangeBase().isNull());
    editor->okButton()->click();
    EXPECT_FALSE(row->dicToMetadata.contains(key("APIC")));
}

// A 6000 by 6000 PNG is taken whether it is added through the chooser or dropped on the well. The
// text file named notes.png is refused with exactly one alert, whose message starts with the
// quoted file name.
TEST_F(MetadataEditor, BigPicturesAreTakenAndUnusableOnesExplained) {
    const auto [big, notImage] = pictureFiles(QStringLiteral("6000.png"), 6000, 6000);
    ASSERT_FALSE(big.isEmpty());
    // add swaps in a chooser that returns path and clicks the add button; drop hands a file URL
    // straight to the well's drag handler.
    const auto add = [this](const QString& path) {
        editor->setImageChooser([path](QWidget*, const QStringList&) { return path; });
        child<QPushButton>("_btnAddImg")->click();
    };
    const auto drop = [this](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        editor->artworkWell()->performDragOperation(&data);
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> take;
        QString file;
        int takenWidth; // 0: refused
    } cases[] = {
        {"added 6000x6000 PNG", add, big, 6000},
        {"dropped 6000x6000 PNG", drop, big, 6000},
        {"added non-picture", add, notImage, 0},
        {"dropped non-picture", drop, notImage, 0},
    };
    editor->tabView()->setCurrentIndex(QVMetadataEditWndCtlr::kTabArtwork);
    editor->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->alerts.clear();
        // Each case starts from a fresh tagless row and an empty alert list, so a cover or alert
        // left by an earlier case cannot hide the result of this one.
        editor->setMusicInfo(taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, {}));
        c.take(c.file);
        // The window is saved as an image in the render folder, one file per case with spaces in
        // the name turned to dashes, for viewing by eye; nothing compares it.
        editor->grab().save(TestEnvironment::renderFolder() + QStringLiteral("/editor-") +
                            QString::fromLatin1(c.name).replace(u' ', u'-') +
                            QStringLiteral(".png"));
        // For refused files the stored picture's width must be 0, meaning no usable cover reached
        // the working copy.
        EXPECT_EQ(MTETagText::imageOfValue(editor->workingCopy()->value(key("APIC"))).width(),
                  c.takenWidth);
        ASSERT_EQ(prompts->alerts.size(), c.takenWidth ? 0u : 1u);
        if (!c.takenWidth) {
            EXPECT_TRUE(prompts->alerts.front().message.startsWith(
                QStringLiteral("“notes.png” cannot be used as a cover: it is no picture")));
        }
    }
}

TEST_F(MetadataEditor, ALongTitleIsShownWholeFromItsStartAndKeptThroughAnEdit) {
    // A title of the first words plus 40000 characters must be shown and stored whole. Its
    // rendering is compared, over the width of the first words, with the field showing those words
    // alone, which shows the view starts at the text's beginning and not at its end.
    const QString firstWords = key("The first words");
    const QString longTitle = firstWords + QString(40000, u'x');
    auto row = taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, {{key("TIT2"), longTitle}});
    editor->setMusicInfo(row);
    editor->show();
    QLineEdit* title = field("_tfTitle");
    EXPECT_EQ(title->text(), longTitle);
    // The field shows the first words where it would show them alone.
    title->clearFocus();
    const QImage shown = renderOf(*title);
    title->setText(firstWords);
    const QRect start(0, 0, title->fontMetrics().horizontalAdvance(firstWords), title->height());
    EXPECT_EQ(shown.copy(start), renderOf(*title).copy(start));
    // After updateTabView the cursor moves to the end and "!" is typed. OK must then store the
    // whole title plus the mark, which shows the refresh did not cut the text.
    editor->updateTabView();
    title->end(false);
    QTest::keyClicks(title, key("!"));
    editor->okButton()->click();
    EXPECT_EQ(row->dicToMetadata.value(key("TIT2")).toString(), longTitle + u'!');
}

TEST(MetadataEditorScaling, SliderSizesKeepTheAspectRatio) {
    // scaledPictureSize maps a slider value to a size between the picture fitted into a 220 by 220
    // well at 0 and its own or enlarged size at 100. For example, 440 by 330 at 0 fits by width to
    // 220 by 165, and at 50 it is halfway at 330 wide with height 247.5 rounded to 248. A small
    // picture at 100 grows until its shorter side meets the well, so 110 by 55 becomes 440 by 220.
    // A picture already the well's size, or an empty one, gives no size.
    const QSize well(220, 220);
    struct Case {
        const char* name;
        QSize image;
        int value;
        std::optional<QSize> expected;
    } cases[] = {
        {"wide, larger than the well, at 0 meets it by width", {440, 330}, 0, QSize(220, 165)},
        {"wide, larger, half way", {440, 330}, 50, QSize(330, 248)},
        {"wide, larger, at 100 keeps its size", {440, 330}, 100, QSize(440, 330)},
        {"tall, larger, at 0 meets it by height", {330, 660}, 0, QSize(110, 220)},
        {"only the width exceeds", {300, 100}, 0, QSize(220, 73)},
        {"small picture at 0 keeps its size", {110, 55}, 0, QSize(110, 55)},
        {"small picture grows by height in a square well", {110, 55}, 100, QSize(440, 220)},
        {"as tall as the well and narrower grows by width", {110, 220}, 100, QSize(220, 440)},
        {"as wide as the well and lower grows by height", {220, 110}, 100, QSize(440, 220)},
        {"the well's own size is left alone", {220, 220}, 30, std::nullopt},
        {"no size is left alone", {0, 0}, 30, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QSize> size =
            QVMetadataEditWndCtlr::scaledPictureSize(c.image, well, c.value);
        EXPECT_EQ(size, c.expected) << c.name;
        // Every produced size must keep the picture's width to height ratio within 0.02, which
        // leaves room for rounding one side.
        if (size) {
            EXPECT_NEAR(double(size->width()) / size->height(),
                        double(c.image.width()) / c.image.height(), 0.02)
                << c.name;
        }
    }
}

TEST_F(MetadataEditor, MovingTheSliderRescalesFromTheOriginalPicture) {
    // The file's own cover, decoded after the drop, is no longer wanted.
    const QVariantMap tags = {{key("APIC"), jpegBytesOf(picture(300, 300))}};
    editor->setMusicInfo(taggedRow(key("/music/song.mp3"), MTEFileTypeMpeg, tags));
    editor->tabView()->setCurrentIndex(QVMetadataEditWndCtlr::kTabArtwork);
    QMimeData data;
    data.setImageData(picture(880, 440));
    ASSERT_TRUE(editor->artworkWell()->performDragOperation(&data));
    deliverDecodedCovers();
    // The well shows the dropped picture at its own size, not the file's 300 by 300 cover decoded
    // afterwards.
    EXPECT_EQ(editor->artworkWell()->image().size(), QSize(880, 440));
    EXPECT_EQ(editor->scaleSlider()->value(), 100); // larger than the well: its own size
    const QSize well = editor->artworkWell()->size();
    QSlider* slider = editor->scaleSlider();
    // Each value rescales from the 880 by 440 original, not from the last result, so going back to
    // 0 after 50 and then to 100 gives the full size again. For a 220-wide well, 50 gives (880 +
    // 220) / 2 = 550 wide and 275 high.
    for (int value : {0, 50, 0, 100}) {
        slider->setValue(value);
        const QImage stored = MTETagText::imageOfValue(editor->workingCopy()->value(key("APIC")));
        const int width = value == 0 ? well.width() : value == 50 ? (880 + well.width()) / 2 : 880;
        EXPECT_NEAR(stored.width(), width, 1) << value;
        EXPECT_NEAR(stored.height(), width / 2, 1) << value;
    }
    // The base image still holds the original size after all the slider moves.
    EXPECT_EQ(editor->imgChangeBase().size(), QSize(880, 440));
}

TEST_F(MetadataEditor, WindowReopensWhereItWasAndStaysOnScreen) {
    // A closed editor's position is stored as GeometryText point text under kPositionKey, and a
    // new editor opens there. A stored point far off every screen is pulled back, so the next
    // window's top-left corner lies within the primary screen's available area.
    editor->move(120, 90);
    editor->show();
    QTest::qWait(1);
    const QPoint where = editor->pos();
    editor->close(); // Cancel is locked without a row; the close box still works
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(key(QVMetadataEditWndCtlr::kPositionKey)),
              GeometryText::stringFromPoint(where));
    QVMetadataEditWndCtlr again(shippedCatalogue(), [this] { return chosen; });
    EXPECT_EQ(again.pos(), where);

    defaults.setObject(key(QVMetadataEditWndCtlr::kPositionKey), key("{9000, -4000}"));
    QVMetadataEditWndCtlr lost(shippedCatalogue(), [this] { return chosen; });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(QRect(lost.pos(), lost.frameGeometry().size()).topLeft()));
}

TEST(MetadataEditorPlacement, PositionOnScreens) {
    // positionOnScreens keeps a 420 by 560 frame where it was asked while it can still be reached,
    // as the case at x 1800 shows, and clamps it back otherwise. Asked at x 9000 it goes to 1920 -
    // 420 = 1500 on the first screen, and asked at y 5000 it goes to 1080 - 560 = 520. Above or
    // left of every screen it is clamped to 0.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize frame(420, 560);
    struct Case {
        const char* name;
        QPoint asked;
        QPoint expected;
    } cases[] = {
        {"inside the first screen", {100, 100}, {100, 100}},
        {"on the second screen", {2500, 300}, {2500, 300}},
        {"partly off the right edge, title bar reachable", {1800, 100}, {1800, 100}},
        {"far right of every screen", {9000, 100}, {1500, 100}},
        {"above every screen", {300, -4000}, {300, 0}},
        {"below every screen", {300, 5000}, {300, 520}},
        {"left of every screen", {-900, 200}, {0, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVMetadataEditWndCtlr::positionOnScreens(c.asked, frame, screens), c.expected)
            << c.name;
}

// ---------------------------------------------------------------------------------------
// File information

struct FileInfoTab : ::testing::Test {
    void SetUp() override {
        TestEnvironment::reset();
        QVAppDelegate::prepareMusicTagMapInfo();
    }

    // Returns a label's text by object name, or a marker text when no such label exists, so a
    // missing label fails the comparison with a readable value.
    QString text(const char* outlet) const {
        const QLabel* label = view.findChild<QLabel*>(QLatin1String(outlet));
        return label ? label->text() : key("<no such label>");
    }

    QVFileInfoViewController view;
};

// Gives a row the media facts of a probed mono 44.1 kHz mp3 stream at 128000 bit/s, 3145728 bytes
// and fltp samples, with the given tag version text; tests overwrite single fields as needed.
std::shared_ptr<QVMusicInfo> probedRow(const QString& path, int fileType, const QString& version) {
    auto row = taggedRow(path, fileType, {});
    row->metHandler->strTagVersion = version;
    LSMedia& m = *row->mediaInfo;
    m.dABitrate = 128000.0;
    m.dSamplerate = 44100.0;
    m.iChanels = 1;
    m.dAOBitrate = 128.0;
    m.dAOSamplerate = 44100.0;
    m.iAOChanels = 1;
    m.dFileSize = 3145728.0;
    m.strLastModified = key("9/12/26 6:5 AM");
    m.strASampleSize = key("fltp");
    m.strACodecName = key("mp3");
    m.eumMediaType = LSMediaTypeAudio;
    return row;
}

TEST_F(FileInfoTab, TextsOfSourceAndOutput) {
    // The MP3 format is copied and set to 320, 48000 and Stereo; a second copy sets all three to
    // Use Source.
    QVFormatSetting mp3 = *shippedCatalogue().getFormatWithName(QStringLiteral("MP3"));
    mp3.biteRate = key("320");
    mp3.sampleRate = key("48000");
    mp3.channels = key("Stereo");
    QVFormatSetting useSource = mp3;
    useSource.biteRate = useSource.sampleRate = useSource.channels = key("Use Source");
    const QString path = key("/music/Best of/-my song.mp3");
    // An empty TIT2 makes the title fall back to the file name without its suffix, and TPE1 gives
    // the artist. The album has no entry and shows as "Unknow".
    const QVariantMap tags = {{key("TIT2"), QString()}, {key("TPE1"), key("The Band")}};

    struct Case {
        const char* outlet;
        const char* output;    // isShowOriginalInfo NO, MP3 at 320k/48k/stereo
        const char* useSource; // NO, every choice "Use Source"
        const char* original;  // YES
    } cases[] = {
        {"_tfInfoTitle", "-my song", "-my song", "-my song"},
        {"_tfInfoArtist", "The Band", "The Band", "The Band"},
        {"_tfInfoAlbum", "Unknow", "Unknow", "Unknow"},
        {"_tfInfoKind", "MP3 audio file", "MP3 audio file", "MP3 audio file"},
        {"_tfInfoFormat", "MP3", "MP3", "MP3"},
        {"_tfInfoChannels", "Stereo", "Mono", "Mono"},
        {"_tfInfoChannelsMod", "1", "1", "1"},
        {"_tfInfoBitRate", "320.0kbps", "128.0kbps", "128.0kbps"},
        {"_tfInfoBitRateMode", "mod", "mod", "mod"},
        {"_tfInfoSampleRate", "48.0kHz", "44.1kHz", "44.1kHz"},
        {"_tfInfoSampleRateSize", "fltp", "fltp", "fltp"},
        {"_tfInfoLength", " 1:2:05", " 1:2:05", " 1:2:05"},
        {"_tfInfoFileSize", "3.0M", "3.0M", "3.0M"},
        {"_tfInfoTagFmt", "ID3", "ID3", "ID3"},
        {"_tfInfoEncodeWith", "LIBMP3LAME", "LIBMP3LAME", "MP3"},
        {"_tfInfoDateMdf", "9/12/26 6:5 AM", "9/12/26 6:5 AM", "9/12/26 6:5 AM"},
        {"_tfInfoId3Tag", "V2.4.0", "V2.4.0", "V2.3.0"},
        {"_tfInfoWhere", "/music/Best of/-my song.mp3", "/music/Best of/-my song.mp3",
         "/music/Best of/-my song.mp3"},
    };
    // Worked values: 3725 s is 1 h 2 min 5 s, shown as " 1:2:05", and 3145728 bytes is 3 MiB,
    // shown as "3.0M".
    auto row = probedRow(path, MTEFileTypeMpeg, key("ID3 V2.3.0"));
    view.setMusicInfo(row);
    view.setDicMetadataInfo(tags);
    // Mode 0 shows the chosen output's settings, and mode 1 the source's facts wherever the output
    // says Use Source. Mode 2 shows the source file as it is, which differs in the encoder text
    // and in the tag version: V2.3.0 from the row against V2.4.0 for the output.
    const std::pair<std::optional<QVFormatSetting>, bool> modes[] = {
        {mp3, false}, {useSource, false}, {mp3, true}};
    for (int mode = 0; mode < 3; ++mode) {
        view.setOutputFormat(modes[mode].first);
        view.setIsShowOriginalInfo(modes[mode].second);
        view.update();
        for (const Case& c : cases) {
            const char* expected = mode == 0 ? c.output : mode == 1 ? c.useSource : c.original;
            EXPECT_EQ(text(c.outlet), QString::fromUtf8(expected)) << c.outlet << " mode " << mode;
        }
    }
}

// What the conversion writes and the tag words its file reads back with, as found in the
// written outputs (ffprobe; PCM: its bitrate) and their argument vectors (-b:a).
TEST_F(FileInfoTab, FactsAreThoseTheOutputHolds) {
    enum Source { Probed, HiResStereo, Surround }; // 96 kHz 24-bit; 48 kHz, no bitrate stated
    // Format, source, its channels, channels shown, rate|bitrate|sample format|tag words.
    const std::tuple<const char*, Source, int, const char*, const char*> cases[] = {
        {"MP3", Probed, 6, "Stereo", "44.1kHz|320.0kbps|fltp|ID3 V2.4.0"},
        {"FLAC", Probed, 6, "6 channels", "44.1kHz|Unknow|s32|VORBIS Comment"},
        {"AC3", Probed, 8, "6 channels", "44.1kHz|640.0kbps|fltp|Unknow Unknow"},
        {"MP3", HiResStereo, 2, "Stereo", "48.0kHz|320.0kbps|s32|ID3 V2.4.0"},
        {"MP3", Surround, 6, "Stereo", "48.0kHz|320.0kbps|s32|ID3 V2.4.0"},
        {"AAC", HiResStereo, 2, "Stereo", "96.0kHz|320.0kbps|s32| Unknow"},
        {"AAC", Surround, 6, "6 channels", "48.0kHz|320.0kbps|s32| Unknow"},
        {"ALAC", HiResStereo, 2, "Stereo", "96.0kHz|Unknow|s32p| Unknow"},
        {"ALAC", Surround, 6, "6 channels", "48.0kHz|Unknow|s32p| Unknow"},
        {"Ringtone", HiResStereo, 2, "Stereo", "96.0kHz|256.0kbps|s32| Unknow"},
        {"Ringtone", Surround, 6, "6 channels", "48.0kHz|256.0kbps|s32| Unknow"},
        {"MPEG-2 Audio", HiResStereo, 2, "Stereo", "48.0kHz|384.0kbps|s32|ID3 V2.4.0"},
        {"MPEG-2 Audio", Surround, 6, "Stereo", "48.0kHz|384.0kbps|s32|ID3 V2.4.0"},
        {"FLAC", HiResStereo, 2, "Stereo", "96.0kHz|Unknow|s32|VORBIS Comment"},
        {"FLAC", Surround, 6, "6 channels", "48.0kHz|Unknow|s32|VORBIS Comment"},
        {"WAV", HiResStereo, 2, "Stereo", "96.0kHz|3072.0kbps|s16|ID3 V2.4.0"},
        {"WAV", Surround, 6, "6 channels", "48.0kHz|4608.0kbps|s16|ID3 V2.4.0"},
        {"AIFF", HiResStereo, 2, "Stereo", "96.0kHz|3072.0kbps|s16|ID3 V2.4.0"},
        {"AIFF", Surround, 6, "6 channels", "48.0kHz|4608.0kbps|s16|ID3 V2.4.0"},
        {"OGG", HiResStereo, 2, "Stereo", "48.0kHz|192.0kbps|s32|VORBIS Comment"},
        {"OGG", Surround, 6, "6 channels", "48.0kHz|192.0kbps|s32|VORBIS Comment"},
        {"Opus", HiResStereo, 2, "Stereo", "48.0kHz|256.0kbps|s32|VORBIS Comment"},
        {"Opus", Surround, 6, "6 channels", "48.0kHz|256.0kbps|s32|VORBIS Comment"},
        {"WMA", HiResStereo, 2, "Stereo", "48.0kHz|192.0kbps|s32|ASF Attributes"},
        {"WMA", Surround, 6, "Stereo", "48.0kHz|192.0kbps|s32|ASF Attributes"},
        {"AC3", HiResStereo, 2, "Stereo", "48.0kHz|640.0kbps|s32|Unknow Unknow"},
        {"AC3", Surround, 6, "6 channels", "48.0kHz|640.0kbps|s32|Unknow Unknow"},
        {"CAF", HiResStereo, 2, "Stereo", "96.0kHz|Unknow|s32p|Unknow Unknow"},
        {"CAF", Surround, 6, "6 channels", "48.0kHz|Unknow|s32p|Unknow Unknow"},
    };
    // Each case sets the row's channel count, and for the two synthetic sources also its rate,
    // bitrate and s32 sample format. It then reads the channel text and four facts joined with
    // "|". Worked for PCM: WAV from the hi-res stereo source is 96000 × 16 × 2 = 3072000 bit/s,
    // shown as 3072.0kbps, and from the six-channel source it is 48000 × 16 × 6 = 4608000 bit/s.
    for (const auto& [format, source, channels, shown, facts] : cases) {
        auto row = probedRow(key("/m/a.wav"), MTEFileTypeOther, QString());
        LSMedia& m = *row->mediaInfo;
        m.iChanels = channels;
        if (source != Probed) {
            m.dSamplerate = source == HiResStereo ? 96000.0 : 48000.0;
            m.dABitrate = source == HiResStereo ? 4608000.0 : 0.0; // a FLAC file states none
            m.strASampleSize = key("s32");
        }
        view.setMusicInfo(row);
        view.setOutputFormat(shippedCatalogue().getFormatWithName(QLatin1String(format)));
        view.update();
        // The format and source number are streamed after a failure so the failing row of the
        // table can be found.
        EXPECT_EQ(text("_tfInfoChannels"), QLatin1String(shown)) << format << source;
        EXPECT_EQ(QStringList({text("_tfInfoSampleRate"), text("_tfInfoBitRate"),
                               text("_tfInfoSampleRateSize"),
                               text("_tfInfoTagFmt") + u' ' + text("_tfInfoId3Tag")})
                      .join(u'|'),
                  QLatin1String(facts))
            << format << source;
    }
}

// The source's tag version text is split at its space into format and version words. "ID3 V2.3.0"
// gives ID3 and V2.3.0, and "Vorbis Comment" gives VORBIS in capitals and Comment. An empty text
// leaves the format empty with an "Unknow" version, while a null text shows "Unknow" for both.
TEST_F(FileInfoTab, TagVersionWordsOfTheSource) {
    struct Case {
        const char* name;
        int fileType;
        QString version;
        const char* tagFormat;
        const char* tagVersion;
    } cases[] = {
        {"mp4: empty version text", MTEFileTypeM4A, key(""), "", "Unknow"},
        {"mpeg with ID3v2.3", MTEFileTypeMpeg, key("ID3 V2.3.0"), "ID3", "V2.3.0"},
        {"flac", MTEFileTypeMpeg, key("Vorbis Comment"), "VORBIS", "Comment"},
        {"no version text at all", MTEFileTypeOther, QString(), "Unknow", "Unknow"},
    };
    for (const Case& c : cases) {
        view.setMusicInfo(probedRow(key("/m/a.m4a"), c.fileType, c.version));
        view.setIsShowOriginalInfo(true);
        view.update();
        EXPECT_EQ(text("_tfInfoTagFmt"), QLatin1String(c.tagFormat)) << c.name;
        EXPECT_EQ(text("_tfInfoId3Tag"), QLatin1String(c.tagVersion)) << c.name;
    }
}

// The workspace opener is replaced by one that records URLs. Clicking with no row opens nothing;
// with a row, the folder holding the file is opened, not the file itself. The opener is cleared
// again before the check.
TEST_F(FileInfoTab, ShowInFolderOpensTheFilesFolder) {
    QList<QUrl> opened;
    Workspace::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    view.clickOpenFile(); // no row: nothing
    view.setMusicInfo(makeRow(key("/music/Best of/a b.mp3")));
    view.findChild<QPushButton*>(key("clickOpenFile:"))->click();
    Workspace::setOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(key("/music/Best of"))});
}

// The information tab inside the editor reads the working copy, so the artist typed on the tags
// tab shows before OK. Its artwork label stays empty until the background decode is delivered.
TEST_F(MetadataEditor, InformationTabShowsTheWorkingCopy) {
    auto row = probedRow(key("/music/x.mp3"), MTEFileTypeMpeg, key("ID3 V2.4.0"));
    row->dicToMetadata.insert(key("APIC"), jpegBytesOf(picture(50, 40)));
    editor->setMusicInfo(row);
    type(field("_tfArtist"), key("Edited Artist"));
    editor->tabView()->setCurrentIndex(QVMetadataEditWndCtlr::kTabInfo);
    auto* info = editor->fileInfoViewController();
    const QLabel* artwork = info->findChild<QLabel*>(key("_ivInfoArtwork"));
    EXPECT_TRUE(artwork->pixmap().isNull()) << "decoded on the main thread";
    deliverDecodedCovers();
    EXPECT_FALSE(artwork->pixmap().isNull());
    EXPECT_EQ(info->findChild<QLabel*>(key("_tfInfoArtist"))->text(), key("Edited Artist"));
    EXPECT_EQ(info->findChild<QLabel*>(key("_tfInfoKind"))->text(), key("MP3 audio file"));
    // The information view sits at the tab's origin with a fixed 375 by 355 size.
    EXPECT_EQ(info->geometry(), QRect(0, 0, 375, 355));
}

// ---------------------------------------------------------------------------------------
// The main window's side

struct MetadataFromMainWindow : ::testing::Test {
    // awakeFromNib is called once after construction, before any test reaches the controller or
    // the menu items through the delegate.
    void SetUp() override {
        TestEnvironment::reset();
        QVAppDelegate::prepareMusicTagMapInfo();
        delegate =
            std::make_unique<QVAppDelegate>(&shippedCatalogue(), std::make_shared<FakePrompts>());
        delegate->awakeFromNib();
    }
    QVMainAppController& controller() { return *delegate->coreMainWndCtlr(); }
    // Finds the menu action whose object name is clickMetadata:, or returns nullptr when no action
    // has it.
    QAction* menuItem() {
        for (QAction* action : delegate->menuItems())
            if (action->objectName() == QLatin1String("clickMetadata:"))
                return action;
        return nullptr;
    }
    // Runs what while the editor's modal loop is running, then closes it.
    void whileEditorOpen(const std::function<void(QVMetadataEditWndCtlr&)>& what) {
        // Owned by the fixture: should the editor never open, the timer goes with the test.
        editorTimer = std::make_unique<QTimer>();
        // A zero-interval single-shot timer fires once an event loop runs, here the editor's modal
        // loop started by the caller's action, so the checks run while the editor is open.
        editorTimer->setSingleShot(true);
        QObject::connect(editorTimer.get(), &QTimer::timeout, [this, what] {
            QVMetadataEditWndCtlr* editor = controller().metadataEditor();
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->isVisible(); }));
            what(*editor);
            // Cancel closes the editor if the checks left it open, which ends the modal loop so
            // the call that opened it can return.
            if (editor->isVisible())
                editor->clickCancel();
        });
        editorTimer->start(0);
    }

    std::unique_ptr<QVAppDelegate> delegate;
    std::unique_ptr<QTimer> editorTimer;
};

// The steps run in order and build on each other: the toolbar action and the menu item are enabled
// only with at least one row selected and no run going. validateUserInterfaceItem applies the same
// rule directly, allowing a loading state with 3 rows and 1 selected and refusing a converting
// one.
TEST_F(MetadataFromMainWindow, ToolbarAndMenuNeedASelectionOutsideARun) {
    ASSERT_NE(menuItem(), nullptr);
    EXPECT_EQ(menuItem()->text(), QStringLiteral("Edit Metadata…"));
    QAction* tool = controller().metadataAction();
    struct Step {
        const char* name;
        std::function<void()> act;
        bool enabled;
    } steps[] = {
        {"empty list", [] {}, false},
        {"rows, none selected", [&] { controller().fileList().appendMusics(makeRows(3)); }, false},
        {"one selected", [&] { controller().selectRows({1}); }, true},
        {"two selected",
         [&] {
             controller().selectRows({0, 2});
         },
         true},
        {"during a run", [&] { controller().startConvertOperation(); }, false},
        {"after the run", [&] { controller().setConvertOperationFinshed(); }, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(tool->isEnabled(), step.enabled) << step.name;
        EXPECT_EQ(menuItem()->isEnabled(), step.enabled) << step.name;
    }
    EXPECT_TRUE(QVMenuHandleCltr::validateUserInterfaceItem(key("clickMetadata:"),
                                                            QVAppStateLoading, 3, 1));
    EXPECT_FALSE(QVMenuHandleCltr::validateUserInterfaceItem(key("clickMetadata:"),
                                                             QVAppStateConverting, 3, 1));
}

// With rows 1 and 3 selected, the editor opens modal for row 1 only, titled with its file name,
// and the selection is reduced to that row.
TEST_F(MetadataFromMainWindow, OpensForTheFirstSelectedRowOnly) {
    QVMusicList rows = makeRows(4);
    controller().fileList().appendMusics(rows);
    controller().selectRows({1, 3});
    std::shared_ptr<QVMusicInfo> edited;
    whileEditorOpen([&](QVMetadataEditWndCtlr& editor) {
        edited = editor.musicInfo();
        EXPECT_TRUE(editor.isModal());
        EXPECT_EQ(editor.windowTitle(), key("track 01.mp3"));
    });
    controller().metadataAction()->trigger();
    EXPECT_EQ(edited, rows[1]);
    EXPECT_EQ(controller().selectedRows(), std::vector<int>{1});
}

TEST_F(MetadataFromMainWindow, DoubleClickOnARowOpensTheEditor) {
    QVMusicList rows = makeRows(3);
    controller().fileList().appendMusics(rows);
    controller().window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller().window()));
    RMTableView* table = controller().tableView();
    // The cell of row 2 in column 0 is looked up so both clicks land on that row.
    const QRect cell = table->visualRect(controller().fileList().index(2, 0));
    std::shared_ptr<QVMusicInfo> edited;
    whileEditorOpen([&](QVMetadataEditWndCtlr& editor) { edited = editor.musicInfo(); });
    // A double click: the first click selects, the second press opens.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(edited, rows[2]);
}

} // namespace
