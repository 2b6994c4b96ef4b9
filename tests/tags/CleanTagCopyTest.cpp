/*
 * Tests what survives, and what is dropped, when the app copies tags, comments and covers from one
 * audio file into another. Each test makes its source with ffmpeg through MediaFixtures, often
 * rewrites its tags with TagLib or raw ID3 bytes, and reads it with the MTEAudioCreator handler.
 * It then writes into an output, either with MTETagCopy::handleMetadataSave on a ready-made file
 * or through a full ConvertOperation job. The output is read back through ffprobe's JSON, TagLib
 * or the app's own reader. Qt messages are collected in one static list by a handler installed
 * only around the call under test, so the list is cleared first.
 */
#include "TagTestData.h"
#include "engine/ConvertOperationTestSupport.h"
#include "engine/LSMediaDecoder.h"
#include "engine/LSMediaLoader.h"
#include "tags/MTEAsfTags.h"
#include "tags/MTEAudioCreator.h"
#include "tags/MTEFileType.h"
#include "tags/MTEId3File.h"
#include "tags/MTETagCopy.h"
#include "util/GlobalFun.h"

#include <QColorSpace>
#include <QFile>

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/privateframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TagTestData;

namespace {

// Builds a fresh handler for the path from the shared creator, with its second argument true.
// Tests call it again after a write so they see what the file now holds, not what an earlier
// handler kept in dicReadInfo.
std::shared_ptr<MTEAudioFile> readTags(const QString& path) {
    return MTEAudioCreator::sharedMTEAudioCreator().creatFileWithPathShouldDump(path, true);
}

// Makes a one-second, 44.1 kHz, stereo sine named `name` in a temp folder. The extension picks the
// container and codec, and `extra` goes to ffmpeg as output arguments, mostly "-metadata
// key=value" pairs that give the source its first tags. The path is returned even when ffmpeg
// fails, so the next step fails with its own message.
QString makeAudio(const QString& name, const QStringList& extra = {}) {
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("clean")) + u'/' + name;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void, and this one returns the path.
    EXPECT_TRUE(MediaFixtures::makeSine(path, 1.0, 44100, 2, extra));
    return path;
}

// What the conversion job does: ffmpeg converts with its default metadata mapping, then
// the row's tags are copied in.
QString convertWithTags(const std::shared_ptr<MTEAudioFile>& source, const QString& outputName) {
    // The output goes to its own temp folder named "out". Its extension alone decides the format
    // ffmpeg writes.
    const QString output =
        TestEnvironment::makeTempFolder(QStringLiteral("out")) + u'/' + outputName;
    // Only "-i source output" is passed, so ffmpeg applies its default metadata mapping. That
    // mapping is what can carry a source's encoder entries into the output before the tag copy
    // runs.
    EXPECT_TRUE(MediaFixtures::runFfmpeg({QStringLiteral("-i"), source->strFilePath, output}));
    // The row's dicReadInfo is written over the tags ffmpeg left. The encoder-data test then
    // expects no "iTun" entry, so this write must also remove what ffmpeg carried over, not just
    // add to it.
    EXPECT_EQ(MTETagCopy::handleMetadataSave(source->dicReadInfo, source->eumFileType, output),
              MTETagWriteResult::Written);
    return output;
}

// Collects every ffprobe tag, from the container and from each stream, whose key or value contains
// `word`, ignoring case, and returns each as "key=value". For example, with word "iTun", a
// container entry keyed "iTunSMPB" comes back as "iTunSMPB=" followed by its value. An empty list
// means ffprobe shows no such tag anywhere.
QStringList probedTagsMentioning(const QString& path, const QString& word) {
    QStringList found;
    const QJsonObject probe = MediaFixtures::probe(path);
    // The list starts with the container's tags. Each stream then adds its "tags" object, which is
    // empty when the stream has none, so such a stream adds no match.
    QList<QJsonObject> tagSets{formatTags(probe)};
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray())
        tagSets += stream.toObject().value(QStringLiteral("tags")).toObject();
    for (const QJsonObject& tags : tagSets) {
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            // Either side may match. Encoder data can show up as a key, such as a freeform name,
            // or only inside a value, depending on how the output format spells it.
            if (it.key().contains(word, Qt::CaseInsensitive) ||
                it.value().toString().contains(word, Qt::CaseInsensitive))
                found += it.key() + u'=' + it.value().toString();
        }
    }
    return found;
}

// A function-local static, so the list outlives each test and is shared by all of them. A test
// must clear it before installing captureMessage, or lines from an earlier case would be counted.
QStringList& capturedLines() {
    static QStringList lines;
    return lines;
}

// Matches QtMessageHandler's signature but ignores the message type and context, and keeps only
// the text. While it is installed, messages reach nothing else; the caller restores the previous
// handler right after the call it watches.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedLines() += message;
}

// The colour the picture shows, in sRGB, in its top right quarter.
QColor shownColour(QImage image) {
    // An image without a valid colour space is sampled as it stands. Both sides of a comparison go
    // through this same rule.
    if (image.colorSpace().isValid())
        image.convertToColorSpace(QColorSpace::SRgb);
    return image.pixelColor(image.width() * 3 / 4, image.height() / 4);
}

// The MIME type of the file's picture, or the format of its MP4 cover.
QString pictureTypeOf(const QString& path) {
    // Chooses the reader by extension. For WMA it returns the MIME type of the first WM/Picture.
    // For M4A it returns the number of TagLib's MP4 cover format, 13 for JPEG and 14 for PNG. For
    // FLAC it returns the MIME type of the last picture. Any other extension, .ogg included, is
    // opened as MPEG and gives the MIME type of the last APIC frame. Each branch returns an empty
    // string when it finds no picture.
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".wma"))) {
        TagLib::ASF::File file(name.constData());
        // Picture attributes come back as a list, so an empty list, not a null, signals that the
        // file has no cover.
        const auto pictures = file.tag()->attribute("WM/Picture");
        return pictures.isEmpty() ? QString()
                                  : MTETagText::toQString(pictures.front().toPicture().mimeType());
    }
    if (path.endsWith(QLatin1String(".m4a"))) {
        // The MP4 file is a temporary that lives only for this statement. The cover list is copied
        // out of it before it closes, and a file without "covr" yields an empty list.
        const auto covers =
            TagLib::MP4::File(name.constData()).tag()->item("covr").toCoverArtList();
        return covers.isEmpty() ? QString() : QString::number(covers.front().format());
    }
    // `type` stays empty when no picture is found. Each loop assigns on every element, so the last
    // picture wins.
    TagLib::String type;
    if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData());
        for (const TagLib::FLAC::Picture* picture : file.pictureList())
            type = picture->mimeType();
    } else {
        TagLib::MPEG::File file(name.constData());
        // ID3v2Tag(true) makes an empty tag in memory when the file has none, so the frame map can
        // always be walked. Nothing is saved here, so the file is left as it was.
        for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag(true)->frameListMap()["APIC"])
            type = static_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame)->mimeType();
    }
    return MTETagText::toQString(type);
}

// Adds a UTF-8 COMM frame in language "eng" whose description tells it apart from other comments.
// The tag takes ownership of the new frame, so the caller must not delete it.
void addComment(TagLib::ID3v2::Tag* tag, const char* description, const char* text) {
    auto* frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
    frame->setLanguage("eng");
    frame->setDescription(description);
    frame->setText(text);
    tag->addFrame(frame);
}

// Adds a UTF-8 TXXX frame: the description names the field and `text` is its single value. An
// empty description is allowed and is used to test how a value-only user text is copied.
void addUserText(TagLib::ID3v2::Tag* tag, const char* description, const char* text) {
    auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    frame->setDescription(description);
    frame->setText(text);
    tag->addFrame(frame);
}

// An MP3 or M4A source as an iTunes encode leaves it: gapless and loudness data beside the
// user's title and comment.
QString makeSourceWithEncoderData(const QString& extension) {
    const QString path = makeAudio(QStringLiteral("encoded.") + extension,
                                   {QStringLiteral("-metadata"), QStringLiteral("title=Song"),
                                    QStringLiteral("-metadata"), QStringLiteral("comment=real")});
    const QByteArray name = QFile::encodeName(path);
    // Only "mp3" takes the ID3 branch. Every other extension is opened as MP4, so this helper
    // serves just these two source types.
    if (extension == QLatin1String("mp3")) {
        TagLib::MPEG::File file(name.constData());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        addComment(tag, "iTunNORM", " 00000C4F 00000C4F 0000DF8D");
        addComment(tag, "iTunPGAP", "0");
        addUserText(tag, "iTunSMPB", " 00000000 00000210 000007E0 0000000000AC4BB0");
        // StripOthers drops any ID3v1 or APE tag, so the ID3v2 tag with the added frames is the
        // only place the reader can find tags. The save's result is checked without stopping the
        // test.
        EXPECT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    } else {
        TagLib::MP4::File file(name.constData());
        // Each name becomes "----:com.apple.iTunes:" plus the entry, for example
        // "----:com.apple.iTunes:iTunSMPB", which is the freeform form MP4 readers see.
        for (const char* entry : {"iTunSMPB", "iTunNORM", "iTunPGAP"})
            file.tag()->setItem(TagLib::String("----:com.apple.iTunes:") + entry,
                                TagLib::StringList(TagLib::String(" 00000000 00000210")));
        EXPECT_TRUE(file.save());
    }
    return path;
}

} // namespace

// Converts MP3 and M4A sources that carry encoder data into MP3, FLAC and M4A outputs. Each output
// must show no "iTun" entry anywhere in ffprobe's view while keeping the user's title and comment.
// The last part checks the other side: saving edits to the user's own file leaves its encoder data
// in place.
TEST(CleanTagCopy, EncoderDataOfTheSourceNeverReachesTheOutput) {
    struct Case {
        const char* source;
        const char* output;
    };
    // Each source type goes into its own format and into both others, so the entries are tested
    // both when ffmpeg would copy them as they are and when it would respell them.
    const Case cases[] = {{"mp3", "mp3"}, {"mp3", "flac"}, {"mp3", "m4a"},
                          {"m4a", "m4a"}, {"m4a", "mp3"},  {"m4a", "flac"}};
    for (const Case& c : cases) {
        // Labels any failure inside this iteration with the pair, for example "mp3 to flac".
        SCOPED_TRACE(std::string(c.source) + " to " + c.output);
        // A new source is made for every case, so no case reads a file that an earlier case
        // changed.
        const auto source = readTags(makeSourceWithEncoderData(QLatin1String(c.source)));
        ASSERT_TRUE(source);
        const QString output = convertWithTags(source, QStringLiteral("out.") + c.output);

        // The comparison is against an empty list, so a failure reports the matching entries
        // themselves.
        EXPECT_EQ(probedTagsMentioning(output, QStringLiteral("iTun")), QStringList());
        // Title and comment are read from the container tags only, the level where ffmpeg puts
        // them for these formats.
        const QJsonObject tags = formatTags(MediaFixtures::probe(output));
        EXPECT_EQ(probeTag(tags, QStringLiteral("title")), QStringLiteral("Song"));
        EXPECT_EQ(probeTag(tags, QStringLiteral("comment")), QStringLiteral("real"));
    }
    // The user's own file keeps its encoder data when its tags are written.
    const QString own = makeSourceWithEncoderData(QStringLiteral("mp3"));
    const auto handler = readTags(own);
    // Inserts a new title under its ID3 frame id straight into dicReadInfo, so the save below has
    // a change to write.
    handler->dicReadInfo.insert(QStringLiteral("TIT2"), QStringLiteral("Edited"));
    // Writes back into the same file through the ID3 save path. This is an ASSERT, so the check
    // below never inspects a file whose write failed.
    ASSERT_EQ(handler->saveID3AttribPath(0, own), MTETagWriteResult::Written);
    // Exactly one match: the iTunSMPB entry is neither dropped nor written twice when the user's
    // own tags are saved.
    EXPECT_EQ(probedTagsMentioning(own, QStringLiteral("iTunSMPB")).size(), 1);
}

// Starts from an MP3 that holds only an ID3v1 tag. When that tag has no year or track, the outputs
// must carry no date or track at all, even though the reader reports a Date of "0". When it has
// them, "1999" and "7" must arrive unchanged in MP3, M4A and FLAC outputs.
TEST(CleanTagCopy, AnId3v1TagWithoutYearOrTrackGivesNoZeroInTheOutput) {
    struct Case {
        const char* name;
        QStringList v1Fields;
        const char* date;
        const char* track;
    };
    const Case cases[] = {
        {"no year or track", {}, "", ""},
        {"year and track", {QStringLiteral("date=1999"), QStringLiteral("track=7")}, "1999", "7"},
    };
    for (const Case& c : cases) {
        // "-write_id3v1 1" makes ffmpeg add an ID3v1 tag beside its ID3v2 tag. The title "Old" is
        // the value every output must keep.
        QStringList arguments{QStringLiteral("-write_id3v1"), QStringLiteral("1"),
                              QStringLiteral("-metadata"), QStringLiteral("title=Old")};
        for (const QString& field : c.v1Fields)
            arguments << QStringLiteral("-metadata") << field;
        const QString sourcePath = makeAudio(QStringLiteral("v1.mp3"), arguments);
        {
            // The scope closes the TagLib file before readTags opens it again. Stripping the ID3v2
            // tag leaves the ID3v1 tag as the only one, which is the point of this test.
            TagLib::MPEG::File file(QFile::encodeName(sourcePath).constData());
            ASSERT_TRUE(file.strip(TagLib::MPEG::File::ID3v2));
        }
        const auto source = readTags(sourcePath);
        // Confirms the reader fell back on the ID3v1.1 tag. Without this, the Date check below
        // could be reading a leftover ID3v2 tag instead.
        ASSERT_EQ(source->strTagVersion, QStringLiteral("ID3 V1.1"));
        if (c.v1Fields.isEmpty()) { // read as the ID3v1 tag holds it
            // The reader passes on "0" from an empty ID3v1 year. The date check further down then
            // requires that this "0" is not written into any output.
            EXPECT_EQ(source->getValueForKey(QStringLiteral("Date")).toString(),
                      QStringLiteral("0"));
        }

        // Each output is a fresh, untagged sine of that type. handleMetadataSave writes into it
        // directly, with no conversion in between.
        for (const char* outputName : {"out.mp3", "out.m4a", "out.flac"}) {
            SCOPED_TRACE(std::string(c.name) + " into " + outputName);
            const QString output = makeAudio(QLatin1String(outputName));
            // Fatal here, because probing a file whose write failed would only add misleading
            // failures.
            ASSERT_EQ(
                MTETagCopy::handleMetadataSave(source->dicReadInfo, source->eumFileType, output),
                MTETagWriteResult::Written);
            const QJsonObject tags = formatTags(MediaFixtures::probe(output));
            EXPECT_EQ(probeTag(tags, QStringLiteral("title")), QStringLiteral("Old"));
            // The case's date and track are empty strings when the ID3v1 tag had none, so the copy
            // must not turn the reader's "0" into a tag.
            EXPECT_EQ(probeTag(tags, QStringLiteral("date")), QLatin1String(c.date));
            EXPECT_EQ(probeTag(tags, QStringLiteral("track")), QLatin1String(c.track));
        }
    }
}

// Decides which COMM frame the reader reports as "Comment". A frame with an empty description wins
// wherever it stands. Without one, the first described frame that is not encoder data is used.
// Frames described iTunNORM or iTunPGAP are passed over, so a file holding only those has an empty
// comment.
TEST(CleanTagCopy, TheCommentIsTheFrameWithoutDescription) {
    struct Frame {
        const char* description;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        const char* comment;
    };
    const Case cases[] = {
        {"loudness data before the comment", {{"iTunNORM", " 0000 1111"}, {"", "mine"}}, "mine"},
        {"loudness data after the comment", {{"", "mine"}, {"iTunNORM", " 0000 1111"}}, "mine"},
        {"only described frames", {{"Custom1", "first"}, {"Custom2", "second"}}, "first"},
        {"encoder data before a described frame",
         {{"iTunPGAP", "0"}, {"Note", "described"}},
         "described"},
        {"only encoder data", {{"iTunNORM", " 0000 1111"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh MP3 per case, so frames from one case never add to the next case's tag.
        const QString path = makeAudio(QStringLiteral("comments.mp3"));
        {
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            // Frames are added in the listed order. The before and after cases depend on that
            // order to show that the empty description wins wherever it stands.
            for (const Frame& frame : c.frames)
                addComment(file.ID3v2Tag(true), frame.description, frame.text);
            // The tag is saved as ID3v2 only, so ffmpeg's own comment frames are the only others
            // the reader might meet.
            ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
        }
        EXPECT_EQ(readTags(path)->getValueForKey(QStringLiteral("Comment")).toString(),
                  QLatin1String(c.comment));
    }
}

// The reader joins a track number with a separate total field, TRACKTOTAL or TOTALTRACKS. For
// example, "5" and "TRACKTOTAL=12" read as "5/12". A track already written as "5/7" keeps its own
// total, and a total of "0", or no total, leaves just "5". The joined value must then reach an M4A
// output unchanged.
TEST(CleanTagCopy, ReadersJoinTheTrackTotal) {
    struct Case {
        const char* file;
        const char* track;
        const char* totalField;
        const char* read;
    };
    const Case cases[] = {
        {"a.ogg", "5", "TRACKTOTAL=12", "5/12"},
        {"b.opus", "5", "TOTALTRACKS=9", "5/9"},
        {"c.ogg", "5/7", "TRACKTOTAL=12", "5/7"},
        {"d.ogg", "5", "TRACKTOTAL=0", "5"},
        {"e.ogg", "5", nullptr, "5"},
        {"f.mka", "5", "TRACKTOTAL=12", "5/12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // QStringLiteral plus a const char* builds "track=5" or "track=5/7" for ffmpeg's
        // -metadata.
        QStringList arguments{QStringLiteral("-metadata"), QStringLiteral("track=") + c.track};
        // A null totalField leaves out the total completely, which is different from the
        // "TRACKTOTAL=0" case.
        if (c.totalField)
            arguments << QStringLiteral("-metadata") << QLatin1String(c.totalField);
        const auto source = readTags(makeAudio(QLatin1String(c.file), arguments));
        EXPECT_EQ(source->getValueForKey(QStringLiteral("Track")).toString(),
                  QLatin1String(c.read));

        // A plain, untagged M4A, so the track that ffprobe reports can only come from the copied
        // tags.
        const QString output = makeAudio(QStringLiteral("out.m4a"));
        ASSERT_EQ(MTETagCopy::handleMetadataSave(source->dicReadInfo, source->eumFileType, output),
                  MTETagWriteResult::Written);
        EXPECT_EQ(probeTag(formatTags(MediaFixtures::probe(output)), QStringLiteral("track")),
                  QLatin1String(c.read));
    }
}

// Sets a cover on a source, reads it back and copies it into another format. QImage covers must be
// kept as JPEG bytes and re-encoded to fit where needed. Raw PNG and JPEG bytes too large to
// decode must be written unchanged. A BMP of that size is left out with a log line. Each case
// names the message it expects, and ffprobe and TagLib confirm the output's picture codec, type,
// size and colour.
TEST(CleanTagCopy, CoversAreKeptEncodedAndStillReachTheOutputs) {
    const QImage picture = makeCover(300, 200);
    // Too big to decode within the cover budget: carried as they are, or left out.
    const QByteArray png = MediaFixtures::plainPng(20000, 20000);
    const QByteArray jpeg = jpegClaiming(20000, 20000);
    const QByteArray bmp = bmpClaiming(12000, 12000);
    // Noise: its JPEG is more than a WMA attribute holds where readers look for covers.
    QImage noise(800, 800, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x ^ y) & 255, y & 255));
    // Texts and a colour profile that every JPEG of it carries, more than a WMA cover holds.
    QImage annotated = makeCover(300, 200);
    // A 70000-character text entry plus the ProPhoto RGB profile. shownColour converts back to
    // sRGB before comparing, so the colour check still means something after re-encoding.
    annotated.setText(QStringLiteral("Comment"), QString(70000, u'x'));
    annotated.setColorSpace(QColorSpace::ProPhotoRgb);
    struct Case {
        const char* source;
        const char* output;
        QVariant cover;
        const char* codec;       // of the output's picture; empty for none
        const char* pictureType; // the MIME type, or the MP4 cover format
        const char* logged;
    };
    // The QImage covers arrive re-encoded as JPEG ("mjpeg"). PNG and JPEG byte covers keep their
    // own codec. The BMP cases expect no picture, and CoverLeftOut on the first save. For M4A, the
    // type is TagLib's cover-format number, 13 for JPEG and 14 for PNG. pictureTypeOf has no Ogg
    // branch, so the Ogg case expects an empty type even though ffprobe sees a PNG.
    const Case cases[] = {
        {"mp3", "m4a", picture, "mjpeg", "13", ""},
        {"m4a", "flac", picture, "mjpeg", "image/jpeg", ""},
        {"flac", "mp3", picture, "mjpeg", "image/jpg", ""},
        {"mp3", "flac", png, "png", "image/png", "written as its original PNG bytes"},
        {"flac", "m4a", png, "png", "14", "written as its original PNG bytes"},
        {"m4a", "mp3", png, "png", "image/png", "written as its original PNG bytes"},
        {"m4a", "m4a", jpeg, "mjpeg", "13", "written as its original JPEG bytes"},
        {"flac", "flac", jpeg, "mjpeg", "image/jpeg", "written as its original JPEG bytes"},
        {"mp3", "mp3", jpeg, "mjpeg", "image/jpeg", "written as its original JPEG bytes"},
        {"mp3", "mp3", bmp, "", "", "12000 × 12000 pixels, more than a cover can hold"},
        {"m4a", "m4a", bmp, "", "", "left out"},
        {"flac", "flac", bmp, "", "", "; the file has no cover"},
        {"mp3", "wma", picture, "mjpeg", "image/jpeg", ""},
        {"mp3", "ogg", png, "png", "", "written as its original PNG bytes"},
        {"m4a", "wma", noise, "mjpeg", "image/jpeg", ""},
        {"mp3", "wma", annotated, "mjpeg", "image/jpeg", ""},
    };
    for (const Case& c : cases) {
        // The trace includes the expected log text, so a failure shows which cover rule the case
        // checks.
        SCOPED_TRACE(std::string(c.source) + " to " + c.output + ", " + c.logged);
        const QString sourcePath = makeAudio(QStringLiteral("covered.") + c.source);
        // The handler type the app picks for the source's path. It decides both the naming
        // convertMetadataFromTypeToType maps into and the type handleMetadataSave is given.
        const int sourceType = MTEAudioCreator::fileTypeOfPath(sourcePath);
        // The cover starts as a one-entry map under the MPEG name "APIC" and is mapped into the
        // source type's own naming. That way every source type is handed the cover the way its own
        // reader would have produced it.
        const QVariantMap withCover = MTETagCopy::convertMetadataFromTypeToType(
            {{QStringLiteral("APIC"), c.cover}}, MTEFileTypeMpeg, sourceType);
        // Cleared just before the handler goes in, so only messages from this save are counted.
        capturedLines().clear();
        // qInstallMessageHandler returns the handler it replaces. It is put back right after the
        // save, so later output, including gtest's own, is not swallowed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        // A non-empty codec means a picture should reach the output, so the save must report
        // Written. The BMP cases have no codec and must report CoverLeftOut.
        EXPECT_EQ(MTETagCopy::handleMetadataSave(withCover, sourceType, sourcePath),
                  *c.codec ? MTETagWriteResult::Written : MTETagWriteResult::CoverLeftOut);
        qInstallMessageHandler(previous);
        // When the case expects no message, the check looks for "cover of" and requires zero
        // lines. So a plain save must log nothing about its cover.
        const QString logged = QString::fromUtf8(*c.logged ? c.logged : "cover of");
        // filter matches substrings, so the expected text may be just part of a longer message. It
        // must still appear in exactly one line: logging it twice fails as well.
        EXPECT_EQ(capturedLines().filter(logged).size(), *c.logged ? 1 : 0);

        const auto source = readTags(sourcePath);
        // Reads the cover back through a fresh handler, so the test sees what the file holds
        // rather than the map it started from.
        const QVariant cover = source->getValueForKey(QStringLiteral("AlbumImg"));
        // A QImage cover must come back as encoded bytes starting with the JPEG marker, not as a
        // decoded QImage. Its decoded size must still equal the input's, so encoding did not scale
        // it.
        if (c.cover.metaType().id() == QMetaType::QImage) {
            EXPECT_EQ(cover.metaType().id(), QMetaType::QByteArray);
            EXPECT_TRUE(cover.toByteArray().startsWith("\xFF\xD8"));
            EXPECT_EQ(coverImage(*source).size(), c.cover.value<QImage>().size());
        }

        // The output is a fresh file of the target type. The next save copies the source's read
        // tags into it, picture included.
        const QString output = makeAudio(QStringLiteral("out.") + c.output);
        ASSERT_EQ(MTETagCopy::handleMetadataSave(source->dicReadInfo, sourceType, output),
                  MTETagWriteResult::Written);
        // The probe's attached-picture stream. Its codec is empty when no picture reached the
        // output, which is what the BMP cases expect.
        const QJsonObject stream = attachedPictureStream(MediaFixtures::probe(output));
        EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.codec));
        EXPECT_EQ(pictureTypeOf(output), QLatin1String(c.pictureType));
        // The noise cover is only checked for having been made smaller to fit. Every other QImage
        // must keep 300 × 200 and show the same sRGB colour, within 8 per channel, at the sampled
        // pixel.
        if (c.cover.metaType().id() == QMetaType::QImage && c.cover == noise) {
            EXPECT_LT(stream.value(QStringLiteral("width")).toInt(), noise.width()); // made to fit
        } else if (c.cover.metaType().id() == QMetaType::QImage) {
            EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), 300);
            EXPECT_EQ(stream.value(QStringLiteral("height")).toInt(), 200);
            // Decodes the cover a fresh handler reads from the output and samples the same point
            // as the source image, so the comparison includes any colour-space change made along
            // the way.
            const QColor shown = shownColour(coverImage(*readTags(output)));
            const QColor wanted = shownColour(c.cover.value<QImage>());
            EXPECT_NEAR(shown.red(), wanted.red(), 8);
            EXPECT_NEAR(shown.green(), wanted.green(), 8);
            EXPECT_NEAR(shown.blue(), wanted.blue(), 8);
        } else if (*c.codec) { // the picture's own bytes, unchanged
            const QVariant written = readTags(output)->getValueForKey(QStringLiteral("AlbumImg"));
            EXPECT_TRUE(written.toByteArray() == c.cover.toByteArray());
        }
    }
}

// Each MP3 holds two APIC frames: first a bad one and then a valid PNG. The bad one has an image's
// opening bytes followed by junk, a JPEG cut off inside its header, or plain text. The reader must
// skip the first and return the PNG's bytes unchanged, so only a picture whose header decodes
// counts as the cover.
TEST(CleanTagCopy, OnlyAPictureWhoseHeaderDecodesIsKept) {
    // Real 12 × 10 JPEG and PNG encodings. Their opening bytes build the bad pictures, and the PNG
    // is also the good picture every case must end up with.
    const QByteArray jpeg =
        GlobalFun::imageDataRepresentationOfType(makeCover(12, 10), QStringLiteral("jpeg"));
    const QByteArray png =
        GlobalFun::imageDataRepresentationOfType(makeCover(12, 10), QStringLiteral("png"));
    struct Case {
        const char* name;
        QByteArray first;
    };
    const Case cases[] = {
        {"JPEG start then junk",
         QByteArray("\xFF\xD8\xFF\xE0", 4) + MediaFixtures::randomBytes(64)},
        {"PNG signature then junk", png.left(8) + MediaFixtures::randomBytes(64)},
        {"JPEG cut inside its header", jpeg.left(20)},
        {"text", QByteArray("not an image")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeAudio(QStringLiteral("pictures.mp3"));
        {
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            // The bad bytes go first and the good PNG second, so the reader has to look past the
            // first APIC frame to find a cover.
            for (const QByteArray& bytes : {c.first, png}) {
                auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
                // No MIME type or picture type is set, so the reader can only judge each frame by
                // its bytes.
                frame->setPicture(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
                file.ID3v2Tag(true)->addFrame(frame);
            }
            ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
        }
        // Byte-for-byte equal to the PNG, so the good picture is also not re-encoded when it is
        // read.
        EXPECT_EQ(readTags(path)->getValueForKey(QStringLiteral("AlbumImg")).toByteArray(), png);
    }
}

// An M4A whose only cover says it is PNG but holds just the PNG's opening bytes and some text.
// Reading it must log "failed to get image" and leave "covr" out of dicReadInfo, while strMineType
// still records "image/png" from the cover's declared format.
TEST(CleanTagCopy, AnMp4CoverThatDoesNotDecodeIsLoggedAndNotKept) {
    const QString path = makeAudio(QStringLiteral("broken cover.m4a"));
    {
        TagLib::MP4::File file(QFile::encodeName(path).constData());
        TagLib::MP4::CoverArtList covers;
        // 15 bytes: the eight-byte signature that the PNG case above takes with left(8), plus the
        // seven bytes of " broken".
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG,
                                            TagLib::ByteVector("\x89PNG\r\n\x1a\n broken", 15)));
        file.tag()->setItem("covr", covers);
        ASSERT_TRUE(file.save());
    }
    capturedLines().clear();
    // The handler is installed only while the file is read, because that is where the failed
    // decode is logged.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const auto handler = readTags(path);
    qInstallMessageHandler(previous);
    // QStringList::contains compares whole entries, so the message must be exactly "failed to get
    // image", unlike the substring filter used in the cover test.
    EXPECT_TRUE(capturedLines().contains(QStringLiteral("failed to get image")));
    EXPECT_FALSE(handler->dicReadInfo.contains(QStringLiteral("covr")));
    EXPECT_EQ(handler->strMineType, QStringLiteral("image/png"));
}

// fileTypeOfPathAndCodec weighs the probed codec against the extension. An .mp3 holding PCM or
// FLAC, or an .flac holding MP3, gives MTEFileTypeOther. An .m4a stays MTEFileTypeM4A even with
// PCM inside. An empty codec falls back on the extension, and ".MP3" counts like ".mp3". Ogg gives
// MTEFileTypeMpeg for Vorbis or Opus but Other for Theora, and an .mka of Vorbis gives Other.
TEST(TagHandlerChoice, TheProbedCodecOverrulesAMisleadingExtension) {
    struct Case {
        const char* path;
        const char* codec;
        int type;
    };
    const Case cases[] = {
        {"/m/song.mp3", "mp3", MTEFileTypeMpeg},
        {"/m/song.MP3", "mp2", MTEFileTypeMpeg},
        {"/m/song.mp3", "", MTEFileTypeMpeg},
        {"/m/silence.mp3", "pcm_s16le", MTEFileTypeOther},
        {"/m/lossless.mp3", "flac", MTEFileTypeOther},
        {"/m/song.flac", "flac", MTEFileTypeMpeg},
        {"/m/song.flac", "mp3", MTEFileTypeOther},
        {"/m/song.m4a", "pcm_s16le", MTEFileTypeM4A},
        {"/m/song.ogg", "vorbis", MTEFileTypeMpeg},
        {"/m/song.ogg", "opus", MTEFileTypeMpeg},
        {"/m/song.ogg", "theora", MTEFileTypeOther},
        {"/m/song.opus", "mp3", MTEFileTypeOther},
        {"/m/song.wav", "mp3", MTEFileTypeMpeg},
        {"/m/song.mka", "vorbis", MTEFileTypeOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            MTEAudioCreator::fileTypeOfPathAndCodec(QLatin1String(c.path), QLatin1String(c.codec)),
            c.type)
            << c.path << " holding " << c.codec;
}

// Writes the same 64 × 48 cover into two MP3s and reads both back. The two byte arrays must share
// one buffer, so identical covers across tracks take memory once. A different 30 × 30 cover must
// get its own buffer.
TEST(CleanTagCopy, TracksWithTheSamePictureShareOneCopy) {
    const QVariantMap cover{{QStringLiteral("APIC"), makeCover(64, 48)}};
    QList<QByteArray> read;
    for (const char* name : {"first.mp3", "second.mp3"}) {
        const QString path = makeAudio(QLatin1String(name));
        // Every write is checked as fatal, because reading back an unwritten file would make the
        // sharing check meaningless.
        ASSERT_EQ(MTETagCopy::handleMetadataSave(cover, MTEFileTypeMpeg, path),
                  MTETagWriteResult::Written);
        read += readTags(path)->getValueForKey(QStringLiteral("AlbumImg")).toByteArray();
    }
    // The sharing check below is only meaningful for real picture data, not for two empty arrays.
    ASSERT_FALSE(read.front().isEmpty());
    // isSharedWith is true only when both QByteArrays point at the same data, so equal but
    // separate copies fail here.
    EXPECT_TRUE(read.front().isSharedWith(read.back()));

    // A cover with different pixels. The check confirms sharing depends on the picture's contents
    // and is not simply every cover this reader returns.
    const QString other = makeAudio(QStringLiteral("other.mp3"));
    ASSERT_EQ(MTETagCopy::handleMetadataSave({{QStringLiteral("APIC"), makeCover(30, 30)}},
                                             MTEFileTypeMpeg, other),
              MTETagWriteResult::Written);
    EXPECT_FALSE(readTags(other)
                     ->getValueForKey(QStringLiteral("AlbumImg"))
                     .toByteArray()
                     .isSharedWith(read.front()));
}

namespace {

using TagLib::ID3v2::Tag;

// All values go into one frame, ID3v2.4's way of holding several strings. Calling it twice with
// one id makes two frames instead, which is how the twoFrames tagger builds its v2.3 file. The
// unique_ptr owns the frame until addFrame takes it over.
void addTextFrame(Tag* tag, const char* id, const TagLib::StringList& values) {
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, TagLib::String::UTF8);
    frame->setText(values);
    tag->addFrame(frame.release());
}

// Encodes the image as PNG and adds it as an APIC frame with the given picture type and
// "image/png" as its MIME type. The BackCover and FrontCover types are how the cover tests tell
// two pictures apart in the output.
void addPicture(Tag* tag, TagLib::ID3v2::AttachedPictureFrame::Type type, const QImage& image) {
    const QByteArray png = GlobalFun::imageDataRepresentationOfType(image, QStringLiteral("png"));
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setType(type);
    frame->setMimeType("image/png");
    frame->setPicture(TagLib::ByteVector(png.constData(), unsigned(png.size())));
    tag->addFrame(frame.release());
}

// Every value of an entry as TagLib finds it in the file: an ID3v2 frame ("TPE1",
// "TXXX:desc"), a Vorbis comment field, an MP4 item (number pairs as "n/total"), a WMA
// attribute in the file's order, with the picture frames' types as "APIC"; or as ffprobe shows
// it ("ffprobe:title").
QStringList rawValues(const QString& path, const QString& name) {
    // The path is turned into the local 8-bit file name that TagLib's constructors take.
    const QByteArray file = QFile::encodeName(path);
    QStringList values;
    // Strips "ffprobe:" by its 8 characters, so "ffprobe:title" looks up "title". The container's
    // tags are tried first and the first audio stream's only when the container has no value, so a
    // tag in both places is counted once. ffprobe shows several values as one string; the cases
    // expect them joined with "; ".
    if (name.startsWith(QLatin1String("ffprobe:"))) {
        const QJsonObject probe = MediaFixtures::probe(path);
        const QJsonObject stream = MediaFixtures::firstAudioStream(probe);
        QString value = probeTag(formatTags(probe), name.mid(8));
        if (value.isEmpty())
            value = probeTag(stream.value(QStringLiteral("tags")).toObject(), name.mid(8));
        return value.isEmpty() ? values : QStringList{value};
    }
    // WMA attributes are listed in the order they appear in the file, which is what the
    // repeated-genre case checks. A name that is not present gives an empty list instead of a
    // failure.
    if (path.endsWith(QLatin1String(".wma"))) {
        TagLib::ASF::File wma(file.constData());
        const auto attributes = MTEAsfTags::attributesInFileOrder(wma.tag(), path);
        const auto found = attributes.find(MTETagText::toTagString(name));
        for (const auto& attribute :
             found == attributes.end() ? TagLib::ASF::AttributeList() : found->second)
            values += MTETagText::toQString(attribute.toString());
        return values;
    }
    if (path.endsWith(QLatin1String(".m4a"))) {
        TagLib::MP4::File mp4(file.constData());
        const TagLib::MP4::Item item = mp4.tag()->item(MTETagText::toTagString(name));
        // Track and disc items are number pairs, not strings, so they are rendered as "n/total".
        // For example, trkn holding 5 of 9 gives "5/9". A missing item gives an empty list.
        if (name == QLatin1String("trkn") || name == QLatin1String("disk"))
            return item.isValid() ? QStringList{QStringLiteral("%1/%2")
                                                    .arg(item.toIntPair().first)
                                                    .arg(item.toIntPair().second)}
                                  : values;
        return MTETagText::toQStringList(item.toStringList());
    }
    // `xiph` stays null for any extension that is not FLAC, Opus or Ogg. `owner` keeps the TagLib
    // file open, because the Xiph comment belongs to that file and would be destroyed along with
    // it.
    TagLib::Ogg::XiphComment* xiph = nullptr;
    std::unique_ptr<TagLib::File> owner;
    if (path.endsWith(QLatin1String(".flac"))) {
        auto flac = std::make_unique<TagLib::FLAC::File>(file.constData());
        xiph = flac->xiphComment();
        owner = std::move(flac);
    } else if (path.endsWith(QLatin1String(".opus"))) {
        auto opus = std::make_unique<TagLib::Ogg::Opus::File>(file.constData());
        xiph = opus->tag();
        owner = std::move(opus);
    } else if (path.endsWith(QLatin1String(".ogg"))) {
        auto ogg = std::make_unique<TagLib::Ogg::Vorbis::File>(file.constData());
        xiph = ogg->tag();
        owner = std::move(ogg);
    }
    // fieldListMap returns a copy, so indexing a missing field just yields an empty list in that
    // copy and leaves the file untouched. The field names in the cases are given in upper case to
    // match Vorbis keys as they appear here.
    if (xiph)
        return MTETagText::toQStringList(xiph->fieldListMap()[MTETagText::toTagString(name)]);
    // Every remaining type (MP3, MP2, WAV, AIFF) is read through the app's own ID3 reader, with
    // the container worked out from the path. A file without a tag gives a null here, and the loop
    // then walks an empty list.
    MTEId3File id3(path, MTEAudioCreator::containerOfPath(path), false);
    const TagLib::ID3v2::Tag* tag = id3.tag(false);
    for (const TagLib::ID3v2::Frame* frame : tag ? tag->frameList() : TagLib::ID3v2::FrameList()) {
        // Each frame is tried as five kinds. A TXXX frame is also a TextIdentificationFrame in
        // TagLib, which is why the last branch excludes user-text frames.
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        const auto* id = dynamic_cast<const TagLib::ID3v2::UniqueFileIdentifierFrame*>(frame);
        const auto* priv = dynamic_cast<const TagLib::ID3v2::PrivateFrame*>(frame);
        // UFID gives its identifier as Latin-1 text. "TXXX:description" gives the frame's values
        // with the leading description field dropped. "PRIV:owner" gives only the size of the
        // data, so "4" for the test's private frame. "APIC" gives each picture's type number. Any
        // other frame id gives all its text fields, or the frame as a string when it holds no
        // text.
        if (id && name == QLatin1String("UFID"))
            values += QString::fromLatin1(id->identifier().data(), id->identifier().size());
        else if (user &&
                 QStringLiteral("TXXX:") + MTETagText::toQString(user->description()) == name)
            values += MTETagText::toQStringList(user->fieldList()).mid(1);
        else if (priv && QStringLiteral("PRIV:") + MTETagText::toQString(priv->owner()) == name)
            values += QString::number(priv->data().size());
        else if (picture && name == QLatin1String("APIC"))
            values += QString::number(picture->type());
        else if (!user && MTETagText::toQString(frame->frameID()) == name)
            values += text ? MTETagText::toQStringList(text->fieldList())
                           : QStringList{MTETagText::toQString(frame->toString())};
    }
    return values;
}

// A row as the loader makes it: the source probed and its tags read.
std::shared_ptr<QVMusicInfo> loadedRow(const QString& path, const QString& outputExtension) {
    // The ffmpeg encoder used for each output extension. An extension missing from the map gets an
    // empty encoder name.
    const QHash<QString, QString> encoders{
        {"mp3", "libmp3lame"}, {"m4a", "aac"},   {"flac", "flac"},     {"ogg", "libvorbis"},
        {"opus", "libopus"},   {"wma", "wmav2"}, {"wav", "pcm_s16le"}, {"aiff", "pcm_s16be"},
        {"mp2", "mp2"},        {"caf", "alac"}};
    // The row is built with its output extension and encoder before anything is read, so the job
    // later converts to that format.
    auto row = makeRow(path, outputExtension, encoders.value(outputExtension), 1.0);
    // Stream info is filled before the tags are read, in the same order the loader uses.
    // fileTypeOfPathAndCodec shows that the probed codec, not just the extension, can change which
    // handler applies.
    LSMediaDecoder().dumpMediaStreamInfoWithFileMedia(path, *row->mediaInfo);
    // Fills the row's handler (metHandler) and its tags. The test below reads metHandler right
    // after this, so a row without it stops that case.
    LSMediaLoader::readTags(*row);
    return row;
}

// Converts the row through the conversion job, tags copied; the output, or empty on failure.
QString convertThroughJob(const std::shared_ptr<QVMusicInfo>& row) {
    // A global switch that stays set after this returns. Every job in the test copies tags, and so
    // would any later job in the same run.
    gShouldCopyMetadata.store(true);
    auto job = ConvertOperation::initWithMedia(row);
    job->setStrOutFilePath(TestEnvironment::makeTempFolder(QStringLiteral("out")));
    RecordingDelegate delegate;
    // Empty when the job fails or ends in any state other than LSConvertStateSucceeded. The caller
    // asserts on that emptiness before reading the output.
    if (!runJob(job, delegate) || row->mediaInfo->eumCvtState.load() != LSConvertStateSucceeded)
        return {};
    // The path the job reports after its run. rawValues opens it as the converted file.
    return job->strOutFilePath();
}

} // namespace

// Files as taggers and rippers write them, converted as the conversion job does: a field the
// user leaves keeps every value and its meaning; one the user edits leaves no old spelling.
TEST(CleanTagCopy, TaggersFilesKeepTheirValuesAndLoseEveryOldSpellingOnEdit) {
    // Two covers of different sizes, so the cases can tell which picture reached the output.
    const QImage front = makeCover(40, 30);
    const QImage back = makeCover(20, 20);
    // 40000 characters, the length the two WMA cases call too long for ffmpeg's own WMA copy. The
    // tag copy must still deliver it intact.
    const QString longNotes(40000, u'n');
    struct Case {
        const char* name;
        const char* source;
        QStringList ffmpegTags;
        std::function<void(const QByteArray&)> tagger;
        const char* edit; // "logical name=new value", or nothing
        const char* output;
        const char* entry;
        QStringList values;
        // Checked before any edit is applied, so it is the value the reader shows for the source
        // file.
        const char* editorShows = nullptr; // under the first logical name of the edit or "Artist"
        const char* alsoEntry = nullptr;   // and the field's own entry, with its values
        QStringList alsoValues = {};
    };
    // Builds a tagger that opens the file as MP3, applies `change` to its ID3v2 tag (made if
    // missing) and saves ID3v2 only, dropping other tag types. It saves as v2.3 when asked and as
    // v2.4 otherwise. The save result is not checked; a failed save shows up in the case's
    // expectations.
    const auto id3 = [](std::function<void(Tag*)> change, bool v23 = false) {
        return [change, v23](const QByteArray& file) {
            TagLib::MPEG::File mp3(file.constData());
            change(mp3.ID3v2Tag(true));
            mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                     v23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
        };
    };
    // Removes any TPE1 ffmpeg wrote, then adds one v2.4 frame holding both artists.
    const auto twoArtists = id3([](Tag* tag) {
        tag->removeFrames("TPE1");
        addTextFrame(tag, "TPE1", TagLib::StringList("Artist A").append("Artist B"));
    });
    // Two TPE1 frames with one artist each, saved as v2.3. The output must still list both
    // artists.
    const auto twoFrames = id3(
        [](Tag* tag) {
            for (const char* artist : {"Artist A", "Artist B"})
                addTextFrame(tag, "TPE1", TagLib::StringList(artist));
        },
        true);
    // addField with replace set to false adds a second ARTIST beside the "Artist A" ffmpeg wrote,
    // giving two fields of one name.
    const auto repeatedField = [](const QByteArray& file) {
        TagLib::FLAC::File flac(file.constData());
        flac.xiphComment()->addField("ARTIST", "Artist B", false);
        flac.save();
    };
    // "\251" is the © byte, read as Latin-1, so the item is the MP4 artist atom holding both names
    // as one string list.
    const auto stringList = [](const QByteArray& file) {
        TagLib::MP4::File mp4(file.constData());
        mp4.tag()->setItem("\251ART", TagLib::StringList("Artist A").append("Artist B"));
        mp4.save();
    };
    // A v2.3 TCON holding a genre number in parentheses. The case expects FLAC to receive the
    // genre's name, "House", not the number.
    const auto genreNumber =
        id3([](Tag* tag) { addTextFrame(tag, "TCON", TagLib::StringList("(35)")); }, true);
    // A TXXX "TRACKTOTAL" of 9 beside ffmpeg's track=5. The FLAC case expects TRACKTOTAL "9" and
    // the AAC case expects trkn "5/9".
    const auto trackTotal = id3([](Tag* tag) {
        tag->addFrame(
            new TagLib::ID3v2::UserTextIdentificationFrame("TRACKTOTAL", TagLib::StringList("9")));
    });
    // The back cover is added first. The case expects only one APIC in the output, of type 3
    // (front cover).
    const auto backFirst = id3([&](Tag* tag) {
        addPicture(tag, TagLib::ID3v2::AttachedPictureFrame::BackCover, back);
        addPicture(tag, TagLib::ID3v2::AttachedPictureFrame::FrontCover, front);
    });
    // With no front cover, the back cover must arrive still as type 4 rather than be turned into a
    // front cover.
    const auto backOnly = id3(
        [&](Tag* tag) { addPicture(tag, TagLib::ID3v2::AttachedPictureFrame::BackCover, back); });
    // A comment described "x:y". After a Comment edit, no TXXX named after that description may
    // appear in the output.
    const auto colonComment = id3([](Tag* tag) { addComment(tag, "x:y", "Old comment"); });
    const auto noLanguage = id3([](Tag* tag) {
        auto lyrics = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>();
        // Three zero bytes as the language. The FLAC case expects no field named "LYRICS-" built
        // from an empty language.
        lyrics->setLanguage(TagLib::ByteVector("\0\0\0", 3));
        lyrics->setText("Old lyrics");
        tag->addFrame(lyrics.release());
    });
    // The WMA counterpart of `id3`: opens the file as ASF, applies `change` to its tag and saves
    // it.
    const auto asf = [](std::function<void(TagLib::ASF::Tag*)> change) {
        return [change](const QByteArray& file) {
            TagLib::ASF::File wma(file.constData());
            change(wma.tag());
            wma.save();
        };
    };
    // setArtist plus an "Author" attribute give the file two Author values. The MP3 case expects
    // both in TPE1, and the editor shows them as "Artist A; Artist B".
    const auto twoAuthors = asf([](TagLib::ASF::Tag* tag) {
        tag->setArtist("Artist A");
        tag->setAttribute("Author", TagLib::String("Artist B"));
    });
    // One WM/Genre attribute holding three values. The FLAC case expects G1, G2 and G3 in that
    // order.
    const auto genres = asf([](TagLib::ASF::Tag* tag) {
        TagLib::ASF::AttributeList list;
        for (const char* genre : {"G1", "G2", "G3"})
            list.append(TagLib::ASF::Attribute(TagLib::String(genre)));
        tag->setAttribute("WM/Genre", list);
    });
    const auto asfMusicBrainz = asf([](TagLib::ASF::Tag* tag) {
        tag->setAttribute("MusicBrainz/Album Id", TagLib::String("mb-album"));
    });
    const auto work = id3([](Tag* tag) { addUserText(tag, "Work", "Old work"); });
    const auto replayGain =
        id3([](Tag* tag) { addUserText(tag, "replaygain_track_gain", "-1.5"); });
    // One TXXX "Artists" with two values in UTF-8, a field the app does not manage itself. Each
    // output must still keep both values.
    const auto artists = id3([](Tag* tag) {
        tag->addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
            "Artists", TagLib::StringList("A1").append("A2"), TagLib::String::UTF8));
    });
    // The 40000-character text as a single TXXX value.
    const auto notes = id3([&](Tag* tag) {
        tag->addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
            "Notes", TagLib::StringList(MTETagText::toTagString(longNotes)), TagLib::String::UTF8));
    });
    // A comment described "mood=x". The CAF case expects a Comment edit to leave no "mood" tag
    // behind.
    const auto moodComment = id3([](Tag* tag) { addComment(tag, "mood=x", "Old comment"); });
    // Adds title, two artists and a "2/3" disc to the WAV's ID3 chunk. StripNone keeps the INFO
    // title ffmpeg wrote from infoTitle, so the file holds both kinds of tag.
    const auto wavId3 = [](const QByteArray& file) {
        TagLib::RIFF::WAV::File wav(file.constData());
        addTextFrame(wav.ID3v2Tag(), "TIT2", TagLib::StringList("Old title"));
        addTextFrame(wav.ID3v2Tag(), "TPE1", TagLib::StringList("Artist A").append("Artist B"));
        addTextFrame(wav.ID3v2Tag(), "TPOS", TagLib::StringList("2/3"));
        wav.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone);
    };
    // ID3 frames in a Broadcast WAV whose description ffmpeg wrote from `bext`. Only the ID3 chunk
    // is saved, and StripNone keeps the rest.
    const auto bwfId3 = [](const QByteArray& file) {
        TagLib::RIFF::WAV::File wav(file.constData());
        addUserText(wav.ID3v2Tag(), "CATALOGNUMBER", "CAT-7");
        addUserText(wav.ID3v2Tag(), "REPLAYGAIN_TRACK_GAIN", "-2.5 dB");
        addTextFrame(wav.ID3v2Tag(), "TSRC", TagLib::StringList("GBXXX2600001"));
        wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone);
    };
    // A TXXX description containing '=' with the long value. A key with '=' cannot be written as a
    // plain key=value pair, and the WMA case expects it intact.
    const auto longKeyWithEquals = id3([&](Tag* tag) {
        tag->addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
            "Key=Name", TagLib::StringList(MTETagText::toTagString(longNotes)),
            TagLib::String::UTF8));
    });
    // A MusicBrainz UFID holding "mb-track" plus a TXXX album id. Later cases check how each
    // output format spells these two ids.
    const auto musicBrainzIds = id3([](Tag* tag) {
        tag->addFrame(
            new TagLib::ID3v2::UniqueFileIdentifierFrame("http://musicbrainz.org", "mb-track"));
        addUserText(tag, "MusicBrainz Album Id", "mb-album");
    });
    // Four frames with two values each: mood, performer sort, lyricist and ISRC. The paired cases
    // check that each arrives under the output format's own name and that the ID3 frame id does
    // not appear beside it.
    const auto twoValues = id3([](Tag* tag) {
        addTextFrame(tag, "TMOO", TagLib::StringList("Calm").append("Dark"));
        addTextFrame(tag, "TSOP", TagLib::StringList("S1").append("S2"));
        addTextFrame(tag, "TEXT", TagLib::StringList("L1").append("L2"));
        addTextFrame(tag, "TSRC", TagLib::StringList("I1").append("I2"));
    });
    // AIFF's TagLib tag is an ID3 chunk. Album and genre are added beside the text chunks ffmpeg
    // wrote from `chunks`.
    const auto aiffId3 = [](const QByteArray& file) {
        TagLib::RIFF::AIFF::File aiff(file.constData());
        aiff.tag()->setAlbum("Album");
        aiff.tag()->setGenre("Rock");
        aiff.save();
    };
    const auto encodingSettings = asf([](TagLib::ASF::Tag* tag) {
        // Encoder settings that none of the outputs may carry over.
        tag->setAttribute("WM/EncodingSettings", TagLib::String("Lavc59 wmav2"));
    });
    // A TXXX with an empty description. No output may invent a key from its value, such as
    // "TXXX:lonely value".
    const auto noDescription = id3([](Tag* tag) { addUserText(tag, "", "lonely value"); });
    const QStringList both{"Artist A", "Artist B"};
    // Vorbis-style disc number and total that ffmpeg writes as separate fields. The cases expect
    // them joined as "1/2".
    const QStringList disc{"-metadata", "DISCNUMBER=1", "-metadata", "DISCTOTAL=2"};
    const QStringList description{"-metadata", "description=Old"};
    const QStringList track{"-metadata", "track=5"};
    const QStringList chunks{"-metadata",         "title=Old title",    "-metadata",
                             "author=Old artist", "-metadata",          "copyright=Old copyright",
                             "-metadata",         "comment=Old comment"};
    const QStringList infoTitle{"-metadata", "title=INFO title"};
    // "-write_bext 1" makes ffmpeg write a Broadcast WAV header carrying the description "Take 7".
    const QStringList bext{"-fflags", "+bitexact", "-write_bext",
                           "1",       "-metadata", "description=Take 7"};
    const QStringList musicBrainz{"-metadata", "MUSICBRAINZ_ALBUMID=mb-album"};
    const QStringList grouping{"-metadata", "grouping=Old grouping"};
    const QStringList vorbisGain{"-metadata", "REPLAYGAIN_TRACK_GAIN=-1.5"};
    const QStringList vorbisComment{"-metadata", "comment=Old comment"};
    const QStringList channelMask{"-metadata", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x3"};
    // The MP4 freeform item under which the MusicBrainz album id must arrive in AAC outputs.
    const char* freeFormId = "----:com.apple.iTunes:MusicBrainz Album Id";
    const QStringList label{"-metadata", "publisher=Old label", "-metadata", "copyright=Old (c)"};
    // USLT lyrics in language "eng". Each "once" case expects one lyrics field and no
    // language-suffixed duplicate.
    const auto englishLyrics = id3([](Tag* tag) {
        auto lyrics = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>();
        lyrics->setLanguage("eng");
        lyrics->setText("Old lyrics");
        tag->addFrame(lyrics.release());
    });
    // Year, lyrics and comments as WMA attributes. The cases check that each is mapped once into
    // the output's own field and, on a Comment edit, left out.
    const auto wmaYearAndComments = asf([](TagLib::ASF::Tag* tag) {
        tag->setAttribute("WM/Year", TagLib::String("1999"));
        tag->setAttribute("WM/Lyrics", TagLib::String("Old lyrics"));
        tag->setAttribute("WM/Comments", TagLib::String("Old comment"));
    });
    const QStringList dateAndGrouping{"-metadata", "date=1999", "-metadata",
                                      "grouping=Old grouping"};
    const QStringList organization{"-metadata", "ORGANIZATION=Old label"};
    // Stops ffmpeg from writing an ID3v2 tag, so the raw tag written afterwards is the only one in
    // the file.
    const QStringList noId3{"-write_id3v2", "0"};
    const QStringList noInfo{"-fflags", "+bitexact"};
    // A raw v2.4 tag with an empty TXXX between TIT2 and TPE1. Every frame after it must still be
    // read. The last body is 23 bytes: 20 for "MusicBrainz Album Id", one zero byte and "mb". The
    // explicit length keeps the bytes after the zero.
    const auto zeroSizeFrame = [](const QByteArray& file) {
        addRawId3Tag(file, rawId3Tag(4, {{"TIT2", "Odd Title"},
                                         {"TXXX", ""},
                                         {"TPE1", "Odd Artist"},
                                         {"TCON", "Acid"},
                                         {"TXXX", QByteArray("MusicBrainz Album Id\0mb", 23)}}));
    };
    // A raw v2.3 tag with only title and artist. The case expects its artist to reach a WAV
    // output.
    const auto v23ExtendedHeader = [](const QByteArray& file) {
        addRawId3Tag(file, rawId3Tag(3, {{"TIT2", "Odd Title"}, {"TPE1", "Odd Artist"}}, true));
    };
    // A title carrying a byte that is not valid UTF-8. The cases expect it to come out as U+FFFD
    // while the rest of the title is kept.
    const auto badByte = [](const QByteArray& file) {
        addRawId3Tag(file, rawId3Tag(4, {{"TIT2", "Bad \xff Title"}, {"TPE1", "Odd Artist"}}));
    };
    // TIT1 and GRP1 together. The cases expect TIT1's "some work" as the grouping and GRP1 left
    // out.
    const auto classical = id3([](Tag* tag) {
        addTextFrame(tag, "TIT1", TagLib::StringList("some work"));
        addTextFrame(tag, "GRP1", TagLib::StringList("some grouping"));
    });
    // Two MP4 freeform items holding one label. The AAC case expects it once, under "publisher".
    const auto twoPublisherItems = [](const QByteArray& file) {
        TagLib::MP4::File mp4(file.constData());
        for (const char* item : {"----:com.apple.iTunes:LABEL", "----:com.apple.iTunes:publisher"})
            mp4.tag()->setItem(item, TagLib::StringList("Old label"));
        mp4.save();
    };
    // Items named with ID3 frame ids inside an MP4. The reader must show "Old label" for
    // Publisher, and after a Publisher edit no TPUB item may remain.
    const auto oldMp4Atoms = [](const QByteArray& file) {
        TagLib::MP4::File mp4(file.constData());
        mp4.tag()->setItem("TPUB", TagLib::StringList("Old label"));
        mp4.tag()->setItem("TCOP", TagLib::StringList("Old (c)"));
        mp4.save();
    };
    // Loudness data in a plain iTunNORM comment and in one with a prefixed description. Neither
    // may become the FLAC output's COMMENT.
    const auto playerComments = id3([](Tag* tag) {
        addComment(tag, "iTunNORM", " 0000 1111");
        addComment(tag, "Track:iTunNORM", " 2222 3333");
    });
    // A CD-database comment. The MP3 case expects it as its own TXXX and no COMM frame.
    const auto cddb = id3([](Tag* tag) { addComment(tag, "iTunes_CDDB_1", "6A09F20A+191100+10"); });
    // A v2.4 tag with the v2.3 frames TYER, TDAT and TLEN, TYER holding a full timestamp. The
    // cases expect the timestamp as the date and TDRC, no TLEN in any output, and a Date edit to
    // replace it.
    const auto isoYear = [](const QByteArray& file) {
        addRawId3Tag(file, rawId3Tag(4, {{"TYER", "2020-01-01T00:00:00.000Z"},
                                         {"TDAT", "0101"},
                                         {"TLEN", "4000"}}));
    };
    // A v2.2 tag with three-letter ids. TPA is the disc and must arrive once, as DISCNUMBER "1/2".
    const auto v22Disc = [](const QByteArray& file) {
        addRawId3Tag(file, rawId3Tag(2, {{"TT2", "Old title"}, {"TPA", "1/2"}}));
    };
    const auto grp1Only = id3([](Tag* tag) { addTextFrame(tag, "GRP1", {"Old grouping"}); });
    // A PRIV frame with four data bytes. The MP2 case expects it kept, reported as size "4", while
    // AAC gets no text item from it.
    const auto privateFrame = id3([](Tag* tag) {
        auto frame = std::make_unique<TagLib::ID3v2::PrivateFrame>();
        frame->setOwner("WM/MediaClassPrimaryID");
        frame->setData(TagLib::ByteVector("\xbc}`\xd1", 4));
        tag->addFrame(frame.release());
    });
    // An ID3 artist in an AIFF that also holds ffmpeg's author chunk. The ID3 artist wins, and no
    // author text may follow.
    const auto aiffArtist = [](const QByteArray& file) {
        TagLib::RIFF::AIFF::File aiff(file.constData());
        aiff.tag()->setArtist("Foo artist");
        aiff.save();
    };
    const auto infoItems = [](const QByteArray& file) {
        TagLib::RIFF::WAV::File wav(file.constData());
        // An INFO engineer item beside ffmpeg's INFO title. StripNone keeps both.
        wav.InfoTag()->setFieldText("IENG", "Engineer");
        wav.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone);
    };
    const auto descAndLdes = [](const QByteArray& file) {
        TagLib::MP4::File mp4(file.constData());
        // Both MP4 description atoms. The AAC case expects desc kept and no ©cmt made from them.
        mp4.tag()->setItem("desc", TagLib::StringList("Old"));
        mp4.tag()->setItem("ldes", TagLib::StringList("Long"));
        mp4.save();
    };
    // clang-format off
    const Case cases[] = {
        {"loudness data in prefixed comments is no comment", "mp3", {}, playerComments, nullptr, "flac", "COMMENT", {}},
        {"a CD database id is no comment", "mp3", {}, cddb, nullptr, "mp3", "TXXX:iTunes_CDDB_1", {"6A09F20A+191100+10"}, nullptr, "COMM", {}},
        {"an ID3v2.4 TYER is the date an edit replaces", "mp3", noId3, isoYear, "Date=2021", "flac", "TYER", {}, "2020-01-01T00:00:00.000Z", "DATE", {"2021"}},
        {"an ID3v2.4 TYER into WMA once", "mp3", noId3, isoYear, nullptr, "wma", "TYER", {}, nullptr, "WM/Year", {"2020-01-01T00:00:00.000Z"}},
        {"no ID3 length into MP3", "mp3", noId3, isoYear, nullptr, "mp3", "TLEN", {}, nullptr, "TDRC", {"2020-01-01T00:00:00.000Z"}},
        {"no ID3 length into AIFF", "mp3", noId3, isoYear, nullptr, "aiff", "TLEN", {}, nullptr, "TDRC", {"2020-01-01T00:00:00.000Z"}},
        {"ID3v2.2's part of set is the disc once", "mp3", noId3, v22Disc, nullptr, "ogg", "TPA", {}, nullptr, "DISCNUMBER", {"1/2"}},
        {"a GRP1 without TIT1 is the grouping an edit replaces", "mp3", {}, grp1Only, "Grouping=New", "m4a", "----:com.apple.iTunes:GRP1", {}, "Old grouping", "\u00A9grp", {"New"}},
        {"a GRP1 without TIT1 into WMA", "mp3", {}, grp1Only, nullptr, "wma", "GRP1", {}, nullptr, "WM/ContentGroupDescription", {"Old grouping"}},
        {"a PRIV frame stays one in MPEG-2 Audio", "mp3", {}, privateFrame, nullptr, "mp2", "PRIV:WM/MediaClassPrimaryID", {"4"}},
        {"a PRIV frame is no text in AAC", "mp3", {}, privateFrame, nullptr, "m4a", "----:com.apple.iTunes:id3v2_priv.WM/MediaClassPrimaryID", {}},
        {"an AIFF's author chunk loses to its ID3 artist", "aiff", chunks, aiffArtist, nullptr, "mp3", "TXXX:author", {}, "Foo artist", "TPE1", {"Foo artist"}},
        {"a WAV's INFO items into WAV", "wav", infoTitle, infoItems, nullptr, "wav", "TXXX:IENG", {"Engineer"}, nullptr, "TIT2", {"INFO title"}},
        {"an MP4's desc and ldes into AAC, the comment once", "m4a", {}, descAndLdes, nullptr, "m4a", "\u00A9cmt", {}, nullptr, "desc", {"Old"}},
        {"ID3v2.4 strings into FLAC", "mp3", {}, twoArtists, nullptr, "flac", "ARTIST", both, "Artist A; Artist B"},
        {"ID3v2.4 strings into AAC", "mp3", {}, twoArtists, nullptr, "m4a", "\u00A9ART", both},
        {"ID3v2.4 strings into Ogg", "mp3", {}, twoArtists, nullptr, "ogg", "ARTIST", both},
        {"two ID3v2.3 frames of one id into MP3", "mp3", {}, twoFrames, nullptr, "mp3", "TPE1", both},
        {"repeated Vorbis fields into MP3", "flac", {"-metadata", "artist=Artist A"}, repeatedField, nullptr, "mp3", "TPE1", both},
        {"an MP4 string list into FLAC", "m4a", {}, stringList, nullptr, "flac", "ARTIST", both},
        {"an edited field is written as typed", "mp3", {}, twoArtists, "Artist=A/B; C", "flac", "ARTIST", {"A/B; C"}},
        {"an ID3v1 genre number", "mp3", {}, genreNumber, nullptr, "flac", "GENRE", {"House"}},
        {"a track total in user text into FLAC", "mp3", track, trackTotal, nullptr, "flac", "TRACKTOTAL", {"9"}},
        {"a track total in user text into AAC", "mp3", track, trackTotal, nullptr, "m4a", "trkn", {"5/9"}},
        {"a disc total of its own into MP3", "flac", disc, {}, nullptr, "mp3", "TPOS", {"1/2"}},
        {"a disc total of its own into AAC", "flac", disc, {}, nullptr, "m4a", "disk", {"1/2"}},
        {"a back cover listed first", "mp3", {}, backFirst, nullptr, "mp3", "APIC", {"3"}},
        {"a lone back cover stays one", "mp3", {}, backOnly, nullptr, "mp3", "APIC", {"4"}},
        {"a comment described with a colon", "mp3", {}, colonComment, "Comment=New", "mp3", "TXXX:x:y", {}},
        {"lyrics in no language", "mp3", {}, noLanguage, "LRC=New", "flac", "LYRICS-", {}},
        {"a Matroska title in a language", "mka", {"-metadata", "title=Old", "-metadata", "TITLE-eng=Old"}, {}, "Title=New", "mp3", "TXXX:TITLE-eng", {}},
        {"an untouched MP4 description", "m4a", description, {}, nullptr, "m4a", "desc", {"Old"}},
        {"an MP4 description on a comment edit", "m4a", description, {}, "Comment=New", "m4a", "desc", {}},
        {"an MP4 description into WAV on a comment edit", "m4a", description, {}, "Comment=New", "wav", "TDES", {}},
        {"an MP4 description into MPEG-2 Audio on a comment edit", "m4a", description, {}, "Comment=New", "mp2", "TDES", {}},
        {"AIFF text chunks into WAV", "aiff", chunks, {}, nullptr, "wav", "TPE1", {"Old artist"}, "Old artist"},
        {"AIFF text chunks into MPEG-2 Audio", "aiff", chunks, {}, nullptr, "mp2", "TCOP", {"Old copyright"}},
        {"AIFF text chunks into AIFF", "aiff", chunks, {}, nullptr, "aiff", "TIT2", {"Old title"}},
        {"an AIFF author chunk on an artist edit", "aiff", chunks, {}, "Artist=New", "aiff", "ffprobe:author", {}},
        {"a WAV's ID3 chunk beside INFO into CAF", "wav", infoTitle, wavId3, nullptr, "caf", "ffprobe:title", {"Old title"}},
        {"a WAV's disc into CAF", "wav", infoTitle, wavId3, nullptr, "caf", "ffprobe:disc", {"2/3"}},
        {"several values into CAF", "wav", infoTitle, wavId3, nullptr, "caf", "ffprobe:artist", {"Artist A; Artist B"}},
        {"a tag named with '=' into CAF", "mp3", {}, moodComment, "Comment=New", "caf", "ffprobe:mood", {}},
        {"two WMA Author values into MP3", "wma", {}, twoAuthors, nullptr, "mp3", "TPE1", both, "Artist A; Artist B"},
        {"repeated WMA attributes in the file's order", "wma", {}, genres, nullptr, "flac", "GENRE", {"G1", "G2", "G3"}},
        {"an untouched several-valued artist into WMA", "mp3", {}, twoArtists, nullptr, "wma", "ffprobe:artist", {"Artist A; Artist B"}},
        {"Vorbis MusicBrainz ids into AAC", "flac", musicBrainz, {}, nullptr, "m4a", freeFormId, {"mb-album"}},
        {"WMA MusicBrainz ids into AAC", "wma", {}, asfMusicBrainz, nullptr, "m4a", freeFormId, {"mb-album"}},
        {"ID3 ReplayGain into AAC", "mp3", {}, replayGain, nullptr, "m4a", "----:com.apple.iTunes:replaygain_track_gain", {"-1.5"}},
        {"an ID3 work into AAC", "mp3", {}, work, nullptr, "m4a", "\u00A9wrk", {"Old work"}},
        {"an ID3 work into MPEG-2 Audio", "mp3", {}, work, nullptr, "mp2", "TXXX:Work", {"Old work"}},
        {"an M4A grouping into WAV", "m4a", grouping, {}, nullptr, "wav", "TIT1", {"Old grouping"}},
        {"several unmanaged values into MP3", "mp3", {}, artists, nullptr, "mp3", "TXXX:Artists", {"A1", "A2"}},
        {"several unmanaged values into Opus", "mp3", {}, artists, nullptr, "opus", "ARTISTS", {"A1", "A2"}},
        {"a value too long for ffmpeg's WMA copy", "mp3", {}, notes, nullptr, "wma", "Notes", {longNotes}},
        {"several unmanaged values into WMA", "mp3", {}, artists, nullptr, "wma", "Artists", {"A1", "A2"}},
        {"a Broadcast WAV's ID3 chunk into Opus", "wav", bext, bwfId3, nullptr, "opus", "CATALOGNUMBER", {"CAT-7"}},
        {"a key with '=' too long for ffmpeg's WMA copy", "mp3", track, longKeyWithEquals, nullptr, "wma", "Key=Name", {longNotes}},
        {"an ID3 MusicBrainz track id into MP3", "mp3", {}, musicBrainzIds, nullptr, "mp3", "UFID", {"mb-track"}},
        {"an ID3 MusicBrainz track id into FLAC", "mp3", {}, musicBrainzIds, nullptr, "flac", "MUSICBRAINZ_TRACKID", {"mb-track"}},
        {"an ID3 MusicBrainz track id into AAC", "mp3", {}, musicBrainzIds, nullptr, "m4a", "----:com.apple.iTunes:MusicBrainz Track Id", {"mb-track"}},
        {"an ID3 MusicBrainz track id into WMA", "mp3", {}, musicBrainzIds, nullptr, "wma", "MusicBrainz/Track Id", {"mb-track"}},
        {"an ID3 MusicBrainz album id into FLAC", "mp3", {}, musicBrainzIds, nullptr, "flac", "MUSICBRAINZ_ALBUMID", {"mb-album"}},
        {"no ffmpeg spelling of it beside in Opus", "mp3", {}, musicBrainzIds, nullptr, "opus", "MUSICBRAINZ ALBUM ID", {}, nullptr, "MUSICBRAINZ_ALBUMID", {"mb-album"}},
        {"an ID3 MusicBrainz album id into WMA", "mp3", {}, musicBrainzIds, nullptr, "wma", "MusicBrainz/Album Id", {"mb-album"}},
        {"no ffmpeg spelling of it beside in WMA", "mp3", {}, musicBrainzIds, nullptr, "wma", "MusicBrainz Album Id", {}, nullptr, "MusicBrainz/Album Id", {"mb-album"}},
        {"no frame id of the mood beside in FLAC", "mp3", {}, twoValues, nullptr, "flac", "TMOO", {}, nullptr, "MOOD", {"Calm", "Dark"}},
        {"no dashed artist sort beside in Ogg", "mp3", {}, twoValues, nullptr, "ogg", "ARTIST-SORT", {}, nullptr, "ARTISTSORT", {"S1", "S2"}},
        {"no frame id of the mood beside in WMA", "mp3", {}, twoValues, nullptr, "wma", "TMOO", {}, nullptr, "WM/Mood", {"Calm", "Dark"}},
        {"no frame id of the mood beside in CAF", "mp3", {}, twoValues, nullptr, "caf", "ffprobe:TMOO", {}, nullptr, "ffprobe:MOOD", {"Calm; Dark"}},
        {"AIFF chunks beside an ID3 chunk into WAV", "aiff", chunks, aiffId3, nullptr, "wav", "TPE1", {"Old artist"}, "Old artist"},
        {"AIFF chunks beside an ID3 chunk into AIFF", "aiff", chunks, aiffId3, nullptr, "aiff", "TCOP", {"Old copyright"}},
        {"AIFF chunks beside an ID3 chunk into AAC", "aiff", chunks, aiffId3, nullptr, "m4a", "\u00A9ART", {"Old artist"}},
        {"no author beside the artist in MP3", "aiff", chunks, aiffId3, nullptr, "mp3", "TXXX:author", {}, nullptr, "TPE1", {"Old artist"}},
        {"no author beside the artist in FLAC", "aiff", chunks, aiffId3, nullptr, "flac", "AUTHOR", {}, nullptr, "ARTIST", {"Old artist"}},
        {"WMA encoder settings into AAC", "wma", {}, encodingSettings, nullptr, "m4a", "----:com.apple.iTunes:WM/EncodingSettings", {}},
        {"WMA encoder settings into WAV", "wma", {}, encodingSettings, nullptr, "wav", "TXXX:WM/ENCODINGSETTINGS", {}},
        {"a user text without description into MP3", "mp3", {}, noDescription, nullptr, "mp3", "TXXX:lonely value", {}},
        {"a user text without description into AAC", "mp3", {}, noDescription, nullptr, "m4a", "----:com.apple.iTunes:lonely value", {}},
        {"a WAV's disc into CAF once", "wav", infoTitle, wavId3, nullptr, "caf", "ffprobe:DISCNUMBER", {}, nullptr, "ffprobe:disc", {"2/3"}},
        {"a Vorbis MusicBrainz album id into MP3", "flac", musicBrainz, {}, nullptr, "mp3", "TXXX:MusicBrainz Album Id", {"mb-album"}},
        {"a Vorbis MusicBrainz album id into WMA", "flac", musicBrainz, {}, nullptr, "wma", "MusicBrainz/Album Id", {"mb-album"}},
        {"an ID3 MusicBrainz album id into Ogg", "mp3", {}, musicBrainzIds, nullptr, "ogg", "MUSICBRAINZ_ALBUMID", {"mb-album"}},
        {"no second spelling of an untouched Vorbis comment", "ogg", vorbisComment, {}, nullptr, "opus", "DESCRIPTION", {}, nullptr, "COMMENT", {"Old comment"}},
        {"a FLAC channel mask is no tag", "flac", channelMask, {}, nullptr, "flac", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK", {}},
        {"Vorbis ReplayGain into AAC", "flac", vorbisGain, {}, nullptr, "m4a", "----:com.apple.iTunes:replaygain_track_gain", {"-1.5"}},
        {"no frame id of the lyricist beside in Opus", "mp3", {}, twoValues, nullptr, "opus", "TEXT", {}, nullptr, "LYRICIST", {"L1", "L2"}},
        {"no frame id of the ISRC beside in Opus", "mp3", {}, twoValues, nullptr, "opus", "TSRC", {}, nullptr, "ISRC", {"I1", "I2"}},
        {"no dashed artist sort beside in WMA", "mp3", {}, twoValues, nullptr, "wma", "artist-sort", {}, nullptr, "WM/ArtistSortOrder", {"S1", "S2"}},
        {"no second artist sort in CAF", "mp3", {}, twoValues, nullptr, "caf", "ffprobe:ARTISTSORT", {}, nullptr, "ffprobe:artist-sort", {"S1; S2"}},
        {"AIFF chunks beside an ID3 chunk into MPEG-2 Audio", "aiff", chunks, aiffId3, nullptr, "mp2", "TPE1", {"Old artist"}},
        {"no comment user text beside the comment in MP3", "aiff", chunks, aiffId3, nullptr, "mp3", "TXXX:comment", {}, nullptr, "COMM", {"Old comment"}},
        {"no author beside the artist in Opus", "aiff", chunks, aiffId3, nullptr, "opus", "AUTHOR", {}, nullptr, "ARTIST", {"Old artist"}},
        {"WMA encoder settings into MPEG-2 Audio", "wma", {}, encodingSettings, nullptr, "mp2", "TXXX:WM/ENCODINGSETTINGS", {}},
        {"a user text without description into WAV", "mp3", {}, noDescription, nullptr, "wav", "TXXX:LONELY VALUE", {}},
        {"a user text without description into AIFF", "mp3", {}, noDescription, nullptr, "aiff", "TXXX:lonely value", {}},
        {"a user text without description into MPEG-2 Audio", "mp3", {}, noDescription, nullptr, "mp2", "TXXX:LONELY VALUE", {}},
        {"the publisher into AAC as no ID3 frame", "mp3", label, {}, nullptr, "m4a", "TPUB", {}},
        {"the copyright into AAC as no ID3 frame", "mp3", label, {}, nullptr, "m4a", "TCOP", {}},
        {"an old M4A's TPUB atom read and replaced", "m4a", {}, oldMp4Atoms, "Publisher=New", "m4a", "TPUB", {}, "Old label"},
        {"an M4A's LABEL beside its publisher into AAC once", "m4a", {}, twoPublisherItems, nullptr, "m4a", "----:com.apple.iTunes:LABEL", {}, nullptr, "----:com.apple.iTunes:publisher", {"Old label"}},
        {"lyrics in a language into MP3 once", "mp3", {}, englishLyrics, nullptr, "mp3", "TXXX:lyrics-eng", {}, nullptr, "USLT", {"Old lyrics"}},
        {"lyrics in a language into FLAC once", "mp3", {}, englishLyrics, nullptr, "flac", "LYRICS-ENG", {}, nullptr, "LYRICS", {"Old lyrics"}},
        {"lyrics in a language into Opus once", "mp3", {}, englishLyrics, nullptr, "opus", "LYRICS-ENG", {}, nullptr, "LYRICS", {"Old lyrics"}},
        {"lyrics in a language into WMA once", "mp3", {}, englishLyrics, nullptr, "wma", "lyrics-eng", {}, nullptr, "WM/Lyrics", {"Old lyrics"}},
        {"lyrics in a language into AIFF once", "mp3", {}, englishLyrics, nullptr, "aiff", "TXXX:lyrics-eng", {}, nullptr, "USLT", {"Old lyrics"}},
        {"lyrics in a language into CAF once", "mp3", {}, englishLyrics, nullptr, "caf", "ffprobe:lyrics-eng", {}, nullptr, "ffprobe:lyrics", {"Old lyrics"}},
        {"no date beside WM/Year in WMA", "mp3", dateAndGrouping, {}, nullptr, "wma", "date", {}, nullptr, "WM/Year", {"1999"}},
        {"no grouping beside WM/ContentGroupDescription in WMA", "mp3", dateAndGrouping, {}, nullptr, "wma", "grouping", {}, nullptr, "WM/ContentGroupDescription", {"Old grouping"}},
        {"a WMA's WM/Year into FLAC once", "wma", {}, wmaYearAndComments, nullptr, "flac", "WM/YEAR", {}, nullptr, "DATE", {"1999"}},
        {"a WMA's WM/Lyrics into MP3 once", "wma", {}, wmaYearAndComments, nullptr, "mp3", "TXXX:WM/Lyrics", {}, nullptr, "USLT", {"Old lyrics"}},
        {"a Vorbis ORGANIZATION into MP3 once", "flac", organization, {}, nullptr, "mp3", "TXXX:ORGANIZATION", {}, nullptr, "TPUB", {"Old label"}},
        {"a Vorbis ORGANIZATION into WMA once", "flac", organization, {}, nullptr, "wma", "ORGANIZATION", {}, nullptr, "WM/Publisher", {"Old label"}},
        {"a Vorbis ORGANIZATION into CAF once", "flac", organization, {}, nullptr, "caf", "ffprobe:ORGANIZATION", {}, nullptr, "ffprobe:publisher", {"Old label"}},
        {"a Vorbis LABEL into MP3 once", "ogg", {"-metadata", "LABEL=Old label"}, {}, nullptr, "mp3", "TXXX:LABEL", {}, nullptr, "TPUB", {"Old label"}},
        {"a WMA's WM/Comments into MP3 on a comment edit", "wma", {}, wmaYearAndComments, "Comment=New", "mp3", "TXXX:WM/Comments", {}},
        {"a WMA's WM/Comments into FLAC on a comment edit", "wma", {}, wmaYearAndComments, "Comment=New", "flac", "WM/COMMENTS", {}},
        {"a TIT1 beside a GRP1 into CAF", "mp3", {}, classical, nullptr, "caf", "ffprobe:grouping", {"some work"}},
        {"a GRP1 beside a TIT1 left out of CAF", "mp3", {}, classical, nullptr, "caf", "ffprobe:GRP1", {}, nullptr, "ffprobe:grouping", {"some work"}},
        {"a GRP1 beside a TIT1 left out of FLAC", "mp3", {}, classical, nullptr, "flac", "GRP1", {}, nullptr, "GROUPING", {"some work"}},
        {"a GRP1 beside a TIT1 left out of WMA", "mp3", {}, classical, nullptr, "wma", "GRP1", {}, nullptr, "WM/ContentGroupDescription", {"some work"}},
        {"a grouping edit beside a GRP1 into CAF", "mp3", {}, classical, "Grouping=New", "caf", "ffprobe:grouping", {"New"}, "some work"},
        {"a genre behind a zero-size ID3 frame cleared into CAF", "mp3", noId3, zeroSizeFrame, "Genre=", "caf", "ffprobe:genre", {}, "Acid"},
        {"a genre behind a zero-size ID3 frame into WAV", "mp3", noId3, zeroSizeFrame, nullptr, "wav", "TCON", {"Acid"}},
        {"a user text behind a zero-size ID3 frame into WAV", "mp3", noId3, zeroSizeFrame, nullptr, "wav", "TXXX:MusicBrainz Album Id", {"mb"}},
        {"an artist behind an ID3v2.3 extended header into WAV", "mp3", noId3, v23ExtendedHeader, nullptr, "wav", "TPE1", {"Odd Artist"}},
        {"a WAV's ID3 chunk behind a zero-size frame into WAV", "wav", noInfo, zeroSizeFrame, nullptr, "wav", "TCON", {"Acid"}},
        {"a title with a bad UTF-8 byte into MP3", "mp3", noId3, badByte, nullptr, "mp3", "TIT2", {"Bad \uFFFD Title"}},
        {"a title with a bad UTF-8 byte into WMA", "mp3", noId3, badByte, nullptr, "wma", "ffprobe:title", {"Bad \uFFFD Title"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each Case gives the source type, ffmpeg's -metadata arguments and an optional tagger, an
        // optional edit, the output type, and one entry with its expected values (empty meaning
        // absent). It may also give what the editor shows and a second entry with its values.
        SCOPED_TRACE(c.name);
        const QString sourcePath = makeAudio(QStringLiteral("tagged.") + c.source, c.ffmpegTags);
        // An empty std::function means ffmpeg's tags are the only ones. The tagger gets the
        // encoded file name so TagLib can open the file.
        if (c.tagger)
            c.tagger(QFile::encodeName(sourcePath));
        // The output extension picks the job's encoder through loadedRow, so the same source can
        // be converted into each target format.
        const std::shared_ptr<QVMusicInfo> loaded = loadedRow(sourcePath, QLatin1String(c.output));
        const std::shared_ptr<MTEAudioFile> source = loaded->metHandler;
        ASSERT_TRUE(source);
        // Without an edit, "Artist" still names the field whose editor value c.editorShows may
        // check, but nothing is inserted. section splits at the first '=' only. "Date=2021" gives
        // name "Date" and value "2021", and "Genre=" gives an empty value, which clears the genre.
        const QString edit = QString::fromUtf8(c.edit ? c.edit : "Artist=");
        const QString editedName = edit.section(u'=', 0, 0);
        if (c.editorShows) { // what the editor and the file list show
            EXPECT_EQ(source->getValueForKey(editedName).toString(),
                      QString::fromUtf8(c.editorShows));
        }
        // The edit is stored under the handler's own key for the logical name, in dicToMetadata,
        // which is where the job takes user edits from.
        if (c.edit)
            loaded->dicToMetadata.insert(source->keyOf(editedName), edit.section(u'=', 1));
        // Runs the full conversion job, so ffmpeg's own metadata copy and the app's tag copy both
        // shape the output.
        const QString output = convertThroughJob(loaded);
        ASSERT_FALSE(output.isEmpty());
        // An exact, ordered comparison. An empty expected list demands that the entry is absent,
        // which is how the "no old spelling" cases are checked.
        EXPECT_EQ(rawValues(output, QString::fromUtf8(c.entry)), c.values);
        // The second entry usually names where the value should now be, so the case proves both
        // that the old spelling is gone and that the value was not lost.
        if (c.alsoEntry) {
            EXPECT_EQ(rawValues(output, QString::fromUtf8(c.alsoEntry)), c.alsoValues);
        }
    }
}
