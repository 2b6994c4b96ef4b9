/*
 * Opens an MPEG, WAV or AIFF file through TagLib and gives access to its ID3v2 tag. It also reads
 * the ID3v1 tag of an MPEG file, the INFO chunk of a WAV file and the text chunks of an AIFF file.
 * The constructor picks the TagLib class for the container and settles validity once. Every
 * accessor and save checks that flag and answers null, empty or false for an invalid file.
 * Accessors tell the kinds apart with dynamic_cast. Saving a WAV file first copies its fieldless
 * INFO items into the ID3v2 tag, because the save strips the INFO chunk.
 */
#include "tags/MTEId3File.h"

#include "tags/MTETagKeyMap.h"
#include "tags/MTETagText.h"

#include <QSet>
#include <QStringDecoder>

#include <taglib/aifffile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

namespace {

// The version handed to every save, so the header's constant alone decides the written ID3v2
// version.
constexpr auto kWrittenVersion = TagLib::ID3v2::Version(MTEId3File::kWrittenMajorVersion);

// Text chunks longer than this are no tags worth reading into memory.
constexpr unsigned kMaxTextChunkBytes = 1 << 20;

// An AIFF file whose text chunks can be read beside its ID3 chunk.
class AiffFile : public TagLib::RIFF::AIFF::File {
public:
    using File::File;

    // Walks the chunks in file order and keeps only ids listed by MTETagKeyMap::aiffChunkIds.
    // Chunks above 1 MiB are skipped with a warning before their data is read. Chunks whose text
    // is empty after trimming are dropped, so every returned pair holds text.
    QList<std::pair<QByteArray, QString>> textChunks() {
        QList<std::pair<QByteArray, QString>> chunks;
        const QStringList textIds = MTETagKeyMap::aiffChunkIds();
        for (unsigned i = 0; i < chunkCount(); ++i) {
            const TagLib::ByteVector id = chunkName(i);
            if (!textIds.contains(QString::fromLatin1(id.data(), qsizetype(id.size()))))
                continue;
            if (chunkDataSize(i) > kMaxTextChunkBytes) {
                qCWarning(lcTags, "skipped an AIFF text chunk of %u bytes", chunkDataSize(i));
                continue;
            }
            const TagLib::ByteVector data = chunkData(i);
            const QString text = textOf(QByteArray(data.data(), qsizetype(data.size())));
            if (!text.isEmpty())
                chunks.append({QByteArray(id.data(), qsizetype(id.size())), text});
        }
        return chunks;
    }

private:
    // The chunks hold plain text, which writers fill with UTF-8 or Latin-1 and often end
    // with NULs.
    static QString textOf(QByteArray bytes) {
        // Cuts at the first NUL, so "Song\0\0" keeps "Song"; with no NUL every byte is kept.
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        // Bytes that are not valid UTF-8 are decoded wholly as Latin-1, which maps every byte to a
        // character; either result is trimmed.
        return (utf8.hasError() ? QString::fromLatin1(bytes) : text).trimmed();
    }
};

// TagLib takes an empty or foreign file for a RIFF file without chunks, and "saves" nothing
// into it.
bool startsAsItsKind(TagLib::File& file, MTEContainer container) {
    // Only WAV and AIFF are checked; every other container passes.
    if (container != MTEContainer::Wav && container != MTEContainer::Aiff)
        return true;
    file.seek(0);
    // Compares the first four bytes with "FORM" for AIFF or "RIFF" for WAV; an empty file reads
    // fewer bytes and fails.
    return file.readBlock(4) == (container == MTEContainer::Aiff ? "FORM" : "RIFF");
}

// Readers of a WAV file with an ID3 chunk pass over its INFO chunk, which the save removes: the
// INFO items that spell no field and hold a text the ID3 chunk lacks (archival location,
// engineer, subject, ...) go into it as user texts of their ids, as ffmpeg's copy gives an MP3
// file such items.
void moveInfoOfNoField(TagLib::RIFF::WAV::File& wav) {
    if (!wav.hasInfoTag())
        return;
    TagLib::ID3v2::Tag* tag = wav.ID3v2Tag();
    // Every text the ID3 chunk already holds, as each frame's toString gives it; an INFO text
    // equal to one of them is not copied.
    QSet<QString> held;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList())
        held.insert(MTETagText::toQString(frame->toString()));
    for (const auto& [id, text] : wav.InfoTag()->fieldListMap()) {
        const QString name = QString::fromLatin1(id.data(), qsizetype(id.size()));
        // Skips ids that map to a field, ids marked as no tag value, empty texts and texts the tag
        // already holds.
        if (!MTETagKeyMap::fieldOfEntry(name).isEmpty() || MTETagKeyMap::isNoTagValue(name) ||
            text.isEmpty() || held.contains(MTETagText::toQString(text)))
            continue;
        // The frame takes the INFO id as its description and the text in UTF-8; addFrame receives
        // ownership through release.
        auto frame = std::make_unique<TagLib::ID3v2::UserTextIdentificationFrame>(
            MTETagText::toTagString(name), TagLib::StringList(text), TagLib::String::UTF8);
        tag->addFrame(frame.release());
    }
}

} // namespace

MTEId3File::MTEId3File(const QString& path, MTEContainer container, bool readAudioProperties)
    : _container(container) {
    const QByteArray name = MTETagText::fileName(path);
    constexpr auto accuracy = TagLib::AudioProperties::Average;
    // WAV and AIFF get their own classes; every other container, None included, opens as an MPEG
    // file with the shared ID3v2 frame factory.
    switch (container) {
    case MTEContainer::Wav:
        _file = std::make_unique<TagLib::RIFF::WAV::File>(name.constData(), readAudioProperties,
                                                          accuracy);
        break;
    case MTEContainer::Aiff:
        // AIFF opens as the local subclass, so aiffTextChunks can later reach its chunks.
        _file = std::make_unique<AiffFile>(name.constData(), readAudioProperties, accuracy);
        break;
    default:
        _file = std::make_unique<TagLib::MPEG::File>(name.constData(),
                                                     TagLib::ID3v2::FrameFactory::instance(),
                                                     readAudioProperties, accuracy);
        break;
    }
    // Valid only when TagLib accepts the file and, for WAV or AIFF, its first four bytes name its
    // kind.
    _valid = _file->isValid() && startsAsItsKind(*_file, container);
}

MTEId3File::~MTEId3File() = default;

bool MTEId3File::isValid() const {
    return _valid;
}

TagLib::ID3v2::Tag* MTEId3File::tag(bool create) {
    if (!isValid())
        return nullptr;
    // Without create, a WAV or AIFF file lacking an ID3 chunk gives null rather than an empty tag.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(_file.get()))
        return create || wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(_file.get()))
        return create || aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    // Any file that is neither WAV nor AIFF was built as MPEG::File in the constructor, so the
    // static cast holds.
    auto* mpeg = static_cast<TagLib::MPEG::File*>(_file.get());
    return create || mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag(create) : nullptr;
}

TagLib::ID3v1::Tag* MTEId3File::id3v1Tag() {
    // Only MPEG files are asked for ID3v1; WAV and AIFF files give null.
    auto* mpeg = isValid() ? dynamic_cast<TagLib::MPEG::File*>(_file.get()) : nullptr;
    return mpeg && mpeg->hasID3v1Tag() ? mpeg->ID3v1Tag(false) : nullptr;
}

TagLib::RIFF::Info::Tag* MTEId3File::infoTag() {
    auto* wav = isValid() ? dynamic_cast<TagLib::RIFF::WAV::File*>(_file.get()) : nullptr;
    return wav && wav->hasInfoTag() ? wav->InfoTag() : nullptr;
}

QList<std::pair<QByteArray, QString>> MTEId3File::aiffTextChunks() {
    // The cast matches only the local AiffFile, so WAV and MPEG files give an empty list.
    auto* aiff = isValid() ? dynamic_cast<AiffFile*>(_file.get()) : nullptr;
    return aiff ? aiff->textChunks() : QList<std::pair<QByteArray, QString>>();
}

const TagLib::AudioProperties* MTEId3File::audioProperties() const {
    return isValid() ? _file->audioProperties() : nullptr;
}

bool MTEId3File::createsTagOnWrite() const {
    return _container == MTEContainer::Mp2 || _container == MTEContainer::Wav ||
           _container == MTEContainer::Aiff;
}

bool MTEId3File::save() {
    if (!isValid())
        return false;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(_file.get())) {
        // Must run before the save, since StripOthers drops the INFO chunk the items come from.
        moveInfoOfNoField(*wav);
        return wav->save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripOthers,
                         kWrittenVersion);
    }
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(_file.get()))
        return aiff->save(kWrittenVersion);
    return static_cast<TagLib::MPEG::File*>(_file.get())
        ->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, kWrittenVersion);
}
