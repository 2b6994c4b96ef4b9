/*
 * Chooses how an audio file's tags are handled, from its extension and, when one was probed, its
 * codec. The container decides the file type, and the file type decides the handler class and its
 * key family. creatFileWithPathShouldDump runs these steps after checking that the path is an
 * openable regular file, then fills the new handler. A single shared instance is reachable through
 * sharedMTEAudioCreator.
 */
#include "tags/MTEAudioCreator.h"

#include "tags/MTEId3File.h"

#include "tags/MTEM4AAudioFile.h"
#include "tags/MTEMpegAudioFile.h"
#include "tags/MTEOtherAudioFile.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagText.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Only a regular file we can open is worth a handler: directories, devices and FIFOs
// (whose open would block) are refused before any open.
bool isReadableRegularFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat info {};
    // stat runs on the encoded path before any open, so a FIFO is refused without blocking.
    if (::stat(MTETagText::fileName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    QFile file(path);
    // The file is opened only to test readability and closes when it goes out of scope.
    return file.open(QIODevice::ReadOnly);
}

} // namespace

// A function-local static is built on first call, and that initialization is thread-safe since
// C++11.
MTEAudioCreator& MTEAudioCreator::sharedMTEAudioCreator() {
    static MTEAudioCreator instance;
    return instance;
}

int MTEAudioCreator::fileTypeOfPath(const QString& path) {
    return fileTypeOfContainer(containerOfPath(path));
}

int MTEAudioCreator::fileTypeOfPathAndCodec(const QString& path, const QString& probedCodec) {
    const MTEContainer container = containerOfPath(path, probedCodec);
    // Logged only when the extension names a known container but the probed codec rules it out,
    // for example "song.mp3" holding AAC.
    if (container == MTEContainer::None && containerOfPath(path) != MTEContainer::None)
        qCInfo(lcTags, "%s holds %s audio: its tags are read through FFmpeg", qPrintable(path),
               qPrintable(probedCodec));
    return fileTypeOfContainer(container);
}

MTEContainer MTEAudioCreator::containerOfPath(const QString& path, const QString& probedCodec) {
    struct Row {
        const char* extension;
        MTEContainer container;
        // The audio the container's reader takes; empty: any. A name that holds other
        // audio is no file of that kind.
        QStringList codecs;
    };
    const QStringList mpegAudio{QStringLiteral("mp3"), QStringLiteral("mp2"),
                                QStringLiteral("mp1")};
    const QStringList oggAudio{QStringLiteral("vorbis"), QStringLiteral("opus")};
    const Row rows[] = {
        {"mp3", MTEContainer::Mp3, mpegAudio},
        {"mp2", MTEContainer::Mp2, mpegAudio},
        {"flac", MTEContainer::Flac, {QStringLiteral("flac")}},
        {"ogg", MTEContainer::OggVorbis, oggAudio},
        {"oga", MTEContainer::OggVorbis, oggAudio},
        {"opus", MTEContainer::OggOpus, oggAudio},
        {"wma", MTEContainer::Asf, {}},
        {"wav", MTEContainer::Wav, {}},
        {"aiff", MTEContainer::Aiff, {}},
        {"aif", MTEContainer::Aiff, {}},
        {"m4a", MTEContainer::Mp4, {}},
        {"mp4", MTEContainer::Mp4, {}},
        {"m4r", MTEContainer::Mp4, {}},
    };
    // Takes the suffix after the last dot, lower-cased, so "Track.MP3" gives "mp3".
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const Row& row : rows) {
        if (extension != QLatin1String(row.extension))
            continue;
        // With no probe, or a row that takes any codec, the extension alone decides.
        if (probedCodec.isEmpty() || row.codecs.isEmpty())
            return row.container;
        // A codec the row does not take gives None, so the file is handled as Other.
        if (!row.codecs.contains(probedCodec, Qt::CaseInsensitive))
            return MTEContainer::None;
        // For Ogg the stream decides, whatever the extension: "x.opus" with Vorbis gives
        // OggVorbis.
        if (row.codecs == oggAudio) // an Ogg file is read by the kind of its stream
            return probedCodec.compare(QLatin1String("opus"), Qt::CaseInsensitive) == 0
                       ? MTEContainer::OggOpus
                       : MTEContainer::OggVorbis;
        return row.container;
    }
    return MTEContainer::None;
}

// Every container except None and Mp4 (FLAC, Ogg, ASF, WAV and AIFF too) maps to the Mpeg file
// type.
int MTEAudioCreator::fileTypeOfContainer(MTEContainer container) {
    switch (container) {
    case MTEContainer::None:
        return MTEFileTypeOther;
    case MTEContainer::Mp4:
        return MTEFileTypeM4A;
    default:
        return MTEFileTypeMpeg;
    }
}

// Any unknown type gets the Other handler.
std::shared_ptr<MTEAudioFile> MTEAudioCreator::makeHandlerOfType(int fileType) {
    switch (fileType) {
    case MTEFileTypeMpeg:
        return std::make_shared<MTEMpegAudioFile>();
    case MTEFileTypeM4A:
        return std::make_shared<MTEM4AAudioFile>();
    default:
        return std::make_shared<MTEOtherAudioFile>();
    }
}

QString MTEAudioCreator::tagVersionOfWrittenFile(const QString& path) {
    const MTEContainer container = containerOfPath(path);
    // Containers holding ID3 report ID3v2 with the major version this program writes.
    if (holdsId3Tag(container))
        return MTEAudioFile::id3v2TagVersion(MTEId3File::kWrittenMajorVersion, 0);
    switch (container) {
    case MTEContainer::Flac:
    case MTEContainer::OggVorbis:
    case MTEContainer::OggOpus:
        return MTEAudioFile::kVorbisCommentVersion;
    case MTEContainer::Asf:
        return MTEAudioFile::kAsfAttributesVersion;
    case MTEContainer::Mp4:
        return QStringLiteral("");
    default:
        return {};
    }
}

// Returns null when the path is not an openable regular file. The container is derived with the
// same probed codec as the file type, so both stay consistent. The dump runs only after the path
// and key map are set.
std::shared_ptr<MTEAudioFile> MTEAudioCreator::creatFileWithPathShouldDump(
    const QString& path, bool shouldDump, const QString& probedCodec,
    const std::optional<MTEFfmpegMetadata::Entries>& probedTags) const {
    if (!isReadableRegularFile(path)) {
        qCInfo(lcTags, "no readable file for tags at %s", qPrintable(path));
        return nullptr;
    }
    const int fileType = fileTypeOfPathAndCodec(path, probedCodec);
    std::shared_ptr<MTEAudioFile> handler = makeHandlerOfType(fileType);
    handler->eumFileType = fileType;
    handler->eumContainer = containerOfPath(path, probedCodec);
    handler->strFilePath = path;
    handler->dicMap = MTETagKeyMap::familyMap(MTETagKeyMap::familyOfFileType(fileType));
    handler->ffmpegEntries = probedTags;
    if (shouldDump)
        handler->dumpMediaAttribInfo();
    handler->strOutFileName = QFileInfo(path).fileName();
    return handler;
}
