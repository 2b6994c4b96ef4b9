/*
 * Fills a panel of labels with facts about one music item, either as its source file holds them or
 * as the chosen output format would write them. The constructor builds every label and row once
 * through buildLayout; update then rewrites all texts from _musicInfo, its tag handler and
 * _dicMetadataInfo, and does nothing while no item is set. _isShowOriginalInfo picks the view: the
 * source's own fields, or a copy of them with _outputFormat's setting applied, whose audio facts
 * come from QVEncoderLimits::outputFor. Rows for size, length, date and place always describe the
 * source, and the button opens the folder holding the item's file.
 */
#include "shell/QVFileInfoViewController.h"

#include "engine/QVEncoderLimits.h"
#include "engine/QVMusicInfo.h"
#include "platform/NumberText.h"
#include "platform/Workspace.h"
#include "shell/QVConvertRun.h"
#include "shell/QVFileListModel.h"
#include "tags/MTEAudioCreator.h"
#include "tags/MTEAudioFile.h"
#include "tags/MTETagText.h"
#include "util/GlobalFun.h"
#include "views/QVCoverThumbnails.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Side of the square artwork label in pixels; the thumbnails are sized from its contents rect, so
// they fit inside the frame.
constexpr int kArtworkSide = 72;

QString unknown() {
    return QLatin1String(QVFileInfoViewController::kUnknown);
}

// Only a null string becomes the unknown text; an empty but non-null one is shown as empty.
QString orUnknown(const QString& text) {
    return text.isNull() ? unknown() : text;
}

QString kbpsText(double kbps) {
    return NumberText::fromDouble(kbps, 1) + QStringLiteral("kbps");
}

// Above two the count is spelled out (6 gives "6 channels"); 2 is Stereo, and any other count, 0
// or below included, reads as Mono.
QString channelsText(int count) {
    if (count > 2)
        return QStringLiteral("%1 channels").arg(count);
    return count == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono");
}

// Top alignment keeps a caption level with the first line of a wrapping value such as the Where
// row; the disabled text colour dims captions against the values.
QLabel* caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
    return label;
}

} // namespace

QVFileInfoViewController::QVFileInfoViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVFileInfoViewController"));
    buildLayout();
}

QVFileInfoViewController::~QVFileInfoViewController() = default;

// The outlet name becomes the object name; plain text keeps tag values from being read as rich
// text, and mouse selection lets them be copied.
QLabel* QVFileInfoViewController::makeValue(const char* outlet) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(outlet));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void QVFileInfoViewController::buildLayout() {
    _ivInfoArtwork = makeValue("_ivInfoArtwork");
    _ivInfoArtwork->setFixedSize(kArtworkSide, kArtworkSide);
    _ivInfoArtwork->setAlignment(Qt::AlignCenter);
    _ivInfoArtwork->setFrameShape(QFrame::StyledPanel);
    // Made after the fixed size and frame are set, so contentsRect already excludes the frame.
    _artwork = new QVCoverThumbnails(_ivInfoArtwork->contentsRect().size(), this);
    _tfInfoTitle = makeValue("_tfInfoTitle");
    QFont titleFont = _tfInfoTitle->font();
    titleFont.setBold(true);
    _tfInfoTitle->setFont(titleFont);
    _tfInfoArtist = makeValue("_tfInfoArtist");
    _tfInfoAlbum = makeValue("_tfInfoAlbum");

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(_tfInfoTitle);
    names->addWidget(_tfInfoArtist);
    names->addWidget(_tfInfoAlbum);
    names->addStretch(1);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(_ivInfoArtwork, 0, Qt::AlignTop);
    head->addLayout(names, 1);

    _tfInfoKind = makeValue("_tfInfoKind");
    _tfInfoFormat = makeValue("_tfInfoFormat");
    _tfInfoChannels = makeValue("_tfInfoChannels");
    _tfInfoChannelsMod = makeValue("_tfInfoChannelsMod");
    _tfInfoBitRate = makeValue("_tfInfoBitRate");
    _tfInfoBitRateMode = makeValue("_tfInfoBitRateMode");
    _tfInfoSampleRate = makeValue("_tfInfoSampleRate");
    _tfInfoSampleRateSize = makeValue("_tfInfoSampleRateSize");
    _tfInfoLength = makeValue("_tfInfoLength");
    _tfInfoFileSize = makeValue("_tfInfoFileSize");
    _tfInfoTagFmt = makeValue("_tfInfoTagFmt");
    _tfInfoId3Tag = makeValue("_tfInfoId3Tag");
    _tfInfoEncodeWith = makeValue("_tfInfoEncodeWith");
    _tfInfoDateMdf = makeValue("_tfInfoDateMdf");
    _tfInfoWhere = makeValue("_tfInfoWhere");
    _tfInfoWhere->setWordWrap(true);
    _btnOpenFile = new QPushButton(QStringLiteral("Show in Folder"), this);
    _btnOpenFile->setObjectName(QStringLiteral("clickOpenFile:"));
    connect(_btnOpenFile, &QPushButton::clicked, this, &QVFileInfoViewController::clickOpenFile);

    // Column 0 holds captions, column 1 the value and column 2 a second value; rows without one
    // let the value span both stretching columns.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // The order of this table is the order of rows on screen.
    const struct {
        const char* caption;
        QLabel* value;
        QLabel* beside;
    } rows[] = {{"Kind:", _tfInfoKind, nullptr},
                {"Format:", _tfInfoFormat, nullptr},
                {"Channels:", _tfInfoChannels, _tfInfoChannelsMod},
                {"Bit rate:", _tfInfoBitRate, _tfInfoBitRateMode},
                {"Sample rate:", _tfInfoSampleRate, _tfInfoSampleRateSize},
                {"Length:", _tfInfoLength, nullptr},
                {"Size:", _tfInfoFileSize, nullptr},
                {"Tag:", _tfInfoTagFmt, _tfInfoId3Tag},
                {"Encoded with:", _tfInfoEncodeWith, nullptr},
                {"Modified:", _tfInfoDateMdf, nullptr},
                {"Where:", _tfInfoWhere, nullptr}};
    int line = 0;
    for (const auto& row : rows) {
        grid->addWidget(caption(row.caption, this), line, 0);
        if (row.beside) {
            grid->addWidget(row.value, line, 1);
            grid->addWidget(row.beside, line, 2);
        } else {
            grid->addWidget(row.value, line, 1, 1, 2);
        }
        ++line;
    }
    // The button sits one row below the last fact, under the value columns.
    grid->addWidget(_btnOpenFile, line, 1, 1, 2, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addLayout(grid);
    layout->addStretch(1);
}

// A null string whenever there is no item, no handler, or the value is invalid or not text, so
// orUnknown can show those as unknown.
QString QVFileInfoViewController::tagText(const char* logicalName) const {
    const MTEAudioFile* handler = _musicInfo ? _musicInfo->metHandler.get() : nullptr;
    const QVariant value =
        handler ? handler->valueIn(_dicMetadataInfo, QLatin1String(logicalName)) : QVariant();
    return value.isValid() && MTETagText::isTextValue(value) ? value.toString() : QString();
}

// Needs _musicInfo set, as it is dereferenced unchecked; update checks it first. Without a title
// the media info's path is preferred over the item's own path.
QString QVFileInfoViewController::titleText() const {
    const QString title = tagText("Title");
    if (!title.isEmpty())
        return title;
    const QString path =
        _musicInfo->mediaInfo ? _musicInfo->mediaInfo->strMediaFilePath_ : _musicInfo->strFilePath;
    return QVFileListModel::fileNameWithoutExtension(path);
}

void QVFileInfoViewController::update() {
    if (!_musicInfo)
        return;
    _tfInfoTitle->setText(titleText());
    _tfInfoArtist->setText(orUnknown(tagText("Artist")));
    _tfInfoAlbum->setText(orUnknown(tagText("Album")));
    _tfInfoBitRateMode->setText(QStringLiteral("mod"));
    showSourceOrOutputFacts();
    showTagFamily();

    const MTEAudioFile* handler = _musicInfo->metHandler.get();
    _artwork->showCoverIn(handler ? handler->valueIn(_dicMetadataInfo, QStringLiteral("AlbumImg"))
                                  : QVariant(),
                          _ivInfoArtwork);
}

void QVFileInfoViewController::showSourceOrOutputFacts() {
    // Copies only the LSMediaFields part of the media info; with none, default fields stand in for
    // every row.
    const LSMediaFields source = _musicInfo->mediaInfo
                                     ? static_cast<const LSMediaFields&>(*_musicInfo->mediaInfo)
                                     : LSMediaFields();
    // A separate copy, so the rows that always show the source keep its values after the output
    // setting is applied.
    LSMediaFields asked = source;
    if (_outputFormat)
        QVConvertRun::applyFormatSetting(asked, *_outputFormat);
    const QString outputTitle = _outputFormat ? _outputFormat->fmtName : _musicInfo->strMusicType;
    const bool original = _isShowOriginalInfo;
    if (original)
        showAudioFacts(kbpsText(source.dABitrate / 1000.0), source.iChanels, source.dSamplerate,
                       orUnknown(source.strASampleSize));
    else
        showWrittenAudioFacts(asked, orUnknown(source.strASampleSize));
    // The column beside the channels always holds the source's count, in either view.
    _tfInfoChannelsMod->setText(QString::number(source.iChanels));
    _tfInfoDateMdf->setText(orUnknown(source.strLastModified));
    // Bytes to MiB (1024 × 1024), so 5242880 bytes shows as 5 with an M.
    _tfInfoFileSize->setText(NumberText::fromDouble(source.dFileSize / 1048576.0, 1) +
                             QStringLiteral("M"));
    _tfInfoLength->setText(GlobalFun::getTimeStringBySecond(source.dMovieDuration));
    _tfInfoWhere->setText(orUnknown(source.strMediaFilePath_));

    const QString sourceCodec =
        source.strACodecName.isNull() ? QString() : source.strACodecName.toUpper();
    const QString encoder = _outputFormat && !_outputFormat->decodecName.isNull()
                                ? _outputFormat->decodecName.toUpper()
                                : QString();
    // In the output view with no format or a null encoder name, this shows the unknown text.
    _tfInfoEncodeWith->setText(orUnknown(original ? sourceCodec : encoder));
    _tfInfoFormat->setText(orUnknown(original ? sourceCodec : outputTitle));

    // The source's kind is its file suffix upper-cased; the output's is the format's name.
    const QString kindName = original ? QFileInfo(_musicInfo->strFilePath).suffix() : outputTitle;
    // Only the source view can say video; an output is always called an audio file.
    const bool video = original && source.eumMediaType != LSMediaTypeAudio;
    _tfInfoKind->setText(QStringLiteral("%1 %2").arg(
        kindName.isNull() ? unknown() : kindName.toUpper(),
        video ? QStringLiteral("video file") : QStringLiteral("audio file")));
}

// What the conversion writes, as its command line is built: the rate and speakers the
// encoder takes, the bitrate it is given (PCM: the rate written; none for a lossless
// encoder, whose rate follows the audio), and the sample format the file keeps. A lossy
// file keeps none, so there the source's, which the encoder reads, stays.
void QVFileInfoViewController::showWrittenAudioFacts(const LSMediaFields& asked,
                                                     const QString& sourceSampleFormat) {
    const QVEncoderLimits::Output written = QVEncoderLimits::outputFor(asked);
    // A lossless encoder has a file bitrate of 0, which shows as unknown rather than 0 kbit/s.
    showAudioFacts(written.fileBitrate > 0.0 ? kbpsText(written.fileBitrate) : unknown(),
                   written.channels, written.sampleRate,
                   written.sampleFormat.isEmpty() ? sourceSampleFormat : written.sampleFormat);
}

void QVFileInfoViewController::showAudioFacts(const QString& bitrate, int channels, double hertz,
                                              const QString& sampleFormat) {
    _tfInfoBitRate->setText(bitrate);
    _tfInfoChannels->setText(channelsText(channels));
    // Hertz to kilohertz, so 44100 shows as 44.1kHz.
    _tfInfoSampleRate->setText(NumberText::fromDouble(hertz / 1000.0, 1) + QStringLiteral("kHz"));
    _tfInfoSampleRateSize->setText(sampleFormat);
}

// The words of the tag version text: the source's as its handler read it, or the output's as
// the tag layer reads such a file back once its tags are written.
void QVFileInfoViewController::showTagFamily() {
    const MTEAudioFile* handler = _musicInfo->metHandler.get();
    QString version;
    if (_isShowOriginalInfo)
        version = handler ? handler->strTagVersion : QString();
    else if (_outputFormat)
        version = MTEAudioCreator::tagVersionOfWrittenFile(u'.' + _outputFormat->outputExtName);
    // With neither view giving a version (no handler, or no output format), both tag labels read
    // unknown.
    if (version.isNull()) {
        _tfInfoTagFmt->setText(unknown());
        _tfInfoId3Tag->setText(unknown());
        return;
    }
    // The first word is the family, the second its version: "id3 v2.3" shows ID3 beside v2.3; a
    // single word leaves the version unknown.
    const QStringList words = version.split(u' ');
    _tfInfoTagFmt->setText(words.first().toUpper());
    _tfInfoId3Tag->setText(words.size() >= 2 ? words.at(1) : unknown());
}

void QVFileInfoViewController::clickOpenFile() {
    if (!_musicInfo)
        return;
    // Opens the directory holding the item's file, not the file itself.
    Workspace::openURL(QUrl::fromLocalFile(QFileInfo(_musicInfo->strFilePath).absolutePath()));
}
