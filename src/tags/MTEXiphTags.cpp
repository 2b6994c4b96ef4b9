/*
 * Reads and writes Vorbis comments and their cover pictures for FLAC, Ogg Vorbis and Ogg Opus
 * files, moving values between TagLib and the MTEAudioFile handler. Reading turns each logical
 * field of the handler's dicMap into values stored under the handler's key, folds number and total
 * fields into "n/total", and picks one decodable cover. Writing goes through writeComment in a
 * fixed order: stale spellings first, then mapped fields, encoder entries, properties and last the
 * cover. FLAC pictures live in the file's own blocks and Ogg pictures in the comment itself, so
 * the templates take the picture owner apart from the comment.
 */
#include "tags/MTEXiphTags.h"

#include "tags/MTEAudioFile.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagProperties.h"
#include "tags/MTETagText.h"

#include <algorithm>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

// The lookup matches the name exactly as given; a comment without that field gives an empty list.
QStringList fieldValues(const TagLib::Ogg::XiphComment* comment, const QString& name) {
    const auto& map = comment->fieldListMap();
    const auto found = map.find(MTETagText::toTagString(name));
    return found == map.end() ? QStringList() : MTETagText::toQStringList(found->second);
}

// The first value of the field, or an empty string when it has none.
QString firstField(const TagLib::Ogg::XiphComment* comment, const QString& name) {
    return fieldValues(comment, name).value(0);
}

// The number of a field with its total, which Vorbis comments keep in a field of its own.
QString numberField(const TagLib::Ogg::XiphComment* comment, const QString& field) {
    // Only the first Xiph name gives the number, and each total name then folds into it: a number
    // "3" with a total "12" gives "3/12", while a number already written as "3/10" keeps its own
    // total.
    QString text = firstField(comment, MTETagKeyMap::xiphFieldNames(field).value(0));
    for (const QString& total : MTETagKeyMap::totalNames(field))
        text = MTETagText::numberWithTotal(text, firstField(comment, total));
    return text;
}

// Repeated fields are several values of one field.
QStringList readField(const TagLib::Ogg::XiphComment* comment, const QString& logicalName) {
    // A field with a total reads as one "n/total" value, or as nothing when that text is empty.
    if (!MTETagKeyMap::totalNames(logicalName).isEmpty()) {
        const QString number = numberField(comment, logicalName);
        return number.isEmpty() ? QStringList() : QStringList{number};
    }
    // Names are tried in order and the first with a non-empty value wins; empty values are dropped
    // so a blank field does not hide a later spelling.
    for (const QString& field : MTETagKeyMap::xiphFieldNames(logicalName)) {
        QStringList values = fieldValues(comment, field);
        values.removeAll(QString());
        if (!values.isEmpty())
            return values;
    }
    return {};
}

void readFields(const TagLib::Ogg::XiphComment* comment, MTEAudioFile& handler) {
    // A FLAC file may have no comment at all; the handler is then left as it was.
    if (!comment)
        return;
    // dicMap maps each logical field name to the handler's key for it; a field without values
    // stores nothing.
    for (auto it = handler.dicMap.cbegin(); it != handler.dicMap.cend(); ++it) {
        const QStringList values = readField(comment, it.key());
        if (!values.isEmpty())
            handler.storeValues(it.value().toString(), values);
    }
    // Every field of the comment, mapped or not, goes to adoptOtherSpelling with its values joined
    // as "A; B".
    for (const auto& [name, values] : comment->fieldListMap())
        handler.adoptOtherSpelling(MTETagText::toQString(name),
                                   MTETagText::joinedValues(MTETagText::toQStringList(values)));
    // The disc number is read like any other numbered field, its "n/total" form included.
    handler.strDiscNumber = numberField(comment, MTETagKeyMap::discField());
}

// FLAC files and Ogg comments hold pictures alike.
void removeAllPictures(TagLib::FLAC::File& file) {
    file.removePictures();
}

void removeAllPictures(TagLib::Ogg::XiphComment& comment) {
    comment.removeAllPictures();
}

// The front cover when one decodes, else the first picture that decodes; its type goes to
// the handler.
template <class PictureOwner> QByteArray readCover(PictureOwner& owner, MTEAudioFile& handler) {
    // Pictures that do not decode are skipped. The first decodable one is taken, and once one is
    // chosen only a front cover can replace it, which also ends the search. For [back cover,
    // undecodable front cover, front cover], the back cover is taken, the broken one skipped and
    // the last one chosen.
    const TagLib::FLAC::Picture* chosen = nullptr;
    QByteArray chosenCover;
    for (const TagLib::FLAC::Picture* picture : owner.pictureList()) {
        const QByteArray cover = MTETagText::coverBytes(picture->data());
        if (cover.isNull() || (chosen && picture->type() != TagLib::FLAC::Picture::FrontCover))
            continue;
        chosen = picture;
        chosenCover = cover;
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            break;
    }
    // iPictureType changes only when a picture is chosen; with none the result is a null
    // QByteArray, which readComment treats as no cover.
    if (chosen)
        handler.iPictureType = int(chosen->type());
    return chosenCover;
}

// "n/total" as the number and a total of its own, as Vorbis comments keep them.
void writeNumber(TagLib::Ogg::XiphComment* comment, const QString& logicalName,
                 const QString& text) {
    // Only the first Xiph name and the first total name are written to.
    const TagLib::String numberField =
        MTETagText::toTagString(MTETagKeyMap::xiphFieldNames(logicalName).value(0));
    const TagLib::String totalField =
        MTETagText::toTagString(MTETagKeyMap::totalNames(logicalName).value(0));
    // Both fields go before the text is looked at, so an empty text clears the number and its
    // total.
    comment->removeFields(numberField);
    comment->removeFields(totalField);
    // "3/12" gives number 3 and total 12; "3" gives no total; "/12" writes nothing at all.
    const QString number = text.section(u'/', 0, 0).trimmed();
    const QString total = text.section(u'/', 1, 1).trimmed();
    if (number.isEmpty())
        return;
    comment->addField(numberField, MTETagText::toTagString(number));
    // A total of 0, or one that is no number, is dropped, so "3/0" writes the number alone.
    if (total.toInt() > 0)
        comment->addField(totalField, MTETagText::toTagString(total));
}

// Writes the field under its first name; its other names are stale spellings when the field
// changed, and stay as ffmpeg copied them when it did not.
void writeField(TagLib::Ogg::XiphComment* comment, const QString& logicalName,
                const QVariant& value) {
    // A numbered field takes its values joined into one text, then split into number and total.
    if (!MTETagKeyMap::totalNames(logicalName).isEmpty()) {
        writeNumber(comment, logicalName, MTETagText::textOf(value));
        return;
    }
    const QStringList fields = MTETagKeyMap::xiphFieldNames(logicalName);
    // A logical field without any Xiph name is not written.
    if (fields.isEmpty())
        return;
    const TagLib::String field = MTETagText::toTagString(fields.front());
    // The old values go first; each new value is then appended rather than replacing (false), so
    // ["A", "B"] becomes two entries under one name.
    comment->removeFields(field);
    const QStringList values = MTETagText::valuesOf(value);
    for (const QString& text : values)
        comment->addField(field, MTETagText::toTagString(text), false);
    // ffmpeg's copy spells some fields by another of their names ("DESCRIPTION" for the
    // comment): one that holds nothing but what was just written is the same field again.
    const TagLib::Ogg::FieldListMap present = comment->fieldListMap();
    // The map is a copy taken after the write, so removing fields in the loop does not disturb
    // what is searched; other names are looked up upper-cased.
    for (const QString& other : fields.mid(1)) {
        const auto it = present.find(MTETagText::toTagString(other.toUpper()));
        // With no new values nothing counts as a repeat, so clearing a field leaves its other
        // spellings as they are.
        if (it != present.end() && !values.isEmpty() &&
            std::all_of(it->second.begin(), it->second.end(), [&values](const TagLib::String& v) {
                return values.contains(MTETagText::toQString(v));
            }))
            comment->removeFields(it->first);
    }
}

template <class PictureOwner>
bool writeCover(PictureOwner& owner, const QVariantMap& tags, const QString& pictureKey,
                int pictureType, const QString& path) {
    // An absent key and the no-picture marker both mean no cover: every picture is removed and
    // that counts as written.
    const bool wantsNone =
        !tags.contains(pictureKey) || MTETagText::isNoPictureMarker(tags.value(pictureKey));
    if (wantsNone) {
        removeAllPictures(owner);
        return true;
    }
    const MTETagText::CoverPicture cover =
        MTETagText::coverPictureOfValue(tags.value(pictureKey), path);
    // A cover that cannot be carried leaves the file's pictures as they are; false tells the
    // caller the asked-for cover is not in the file.
    if (cover.isLeftOut()) {
        MTETagText::logLeftOutCover(cover, path, !owner.pictureList().isEmpty());
        return false;
    }
    auto picture = std::make_unique<TagLib::FLAC::Picture>();
    picture->setType(TagLib::FLAC::Picture::Type(pictureType));
    picture->setMimeType(cover.mimeType());
    picture->setWidth(cover.size.width());
    picture->setHeight(cover.size.height());
    picture->setColorDepth(cover.depth);
    picture->setData(cover.bytes);
    // Old pictures go only once a usable new one exists; ownership of the new picture passes to
    // the owner, hence release.
    removeAllPictures(owner);
    owner.addPicture(picture.release());
    return true;
}

template <class Unwanted>
void removeFieldsWhere(TagLib::Ogg::XiphComment* comment, Unwanted unwanted) {
    // The names are gathered in full before the first removal, so the map is not changed while it
    // is walked.
    for (const TagLib::String& name : MTETagText::namesWhere(comment->fieldListMap(), unwanted))
        comment->removeFields(name);
}

// The fields of the comment from the handler's tags; the pictures go to their owner.
template <class PictureOwner>
bool writeComment(TagLib::Ogg::XiphComment* comment, PictureOwner& pictures,
                  const MTEAudioFile& handler, const QString& path) {
    const QVariantMap& tags = handler.dicReadInfo;
    const QVariantMap& dicMap = handler.dicMap;
    // Stale spellings are judged against the values the file holds before anything is written.
    removeFieldsWhere(comment, [&](const QString& name) {
        return handler.isStaleSpelling(name, fieldValues(comment, name));
    });
    // Only keys present in the handler's tags are written; a field whose key is absent keeps what
    // the file has.
    for (auto it = dicMap.cbegin(); it != dicMap.cend(); ++it) {
        const QString key = it.value().toString();
        if (tags.contains(key))
            writeField(comment, it.key(), tags.value(key));
    }
    if (handler.bRemovesEncoderEntries)
        removeFieldsWhere(comment, MTETagKeyMap::isStaleInNewEncode);
    MTETagProperties::write(comment, handler);
    // The cover comes last, and its result alone is what this returns; the save result is reported
    // apart.
    return writeCover(pictures, tags, handler.keyOf(QStringLiteral("AlbumImg")),
                      handler.iPictureType, path);
}

void readComment(const TagLib::Ogg::XiphComment* comment, const QByteArray& cover,
                 MTEAudioFile& handler) {
    // The comment may be null here (a FLAC file without one); readFields and the loop below both
    // allow for it.
    readFields(comment, handler);
    const QString pictureKey = handler.keyOf(QStringLiteral("AlbumImg"));
    // The cover goes in only when the handler has a key for it and a picture was chosen.
    if (!pictureKey.isEmpty() && !cover.isNull())
        handler.dicReadInfo.insert(pictureKey, cover);
    handler.eumID3Version = MTEID3VersionNone;
    handler.strTagVersion = MTEAudioFile::kVorbisCommentVersion;
    // Every value of every field, trimmed and with duplicates merged, goes to
    // takeWhatTagLibMissed.
    QSet<QString> texts;
    for (const auto& [name, values] :
         comment ? comment->fieldListMap() : TagLib::Ogg::FieldListMap()) {
        for (const TagLib::String& value : values)
            texts.insert(MTETagText::toQString(value).trimmed());
    }
    handler.takeWhatTagLibMissed(texts);
}

template <class OggFile> bool readOggFile(MTEAudioFile& handler) {
    // Audio properties are read at average accuracy; the length kept is whole seconds.
    OggFile file(MTETagText::fileName(handler.strFilePath).constData(), true,
                 TagLib::AudioProperties::Average);
    if (!file.isValid()) {
        qCWarning(lcTags, "not a readable Ogg file: %s", qPrintable(handler.strFilePath));
        return false;
    }
    if (const auto* properties = file.audioProperties())
        handler.dAudioLength = properties->lengthInSeconds();
    // An Ogg file's pictures are in its comment, so the comment is searched for the cover too.
    if (TagLib::Ogg::XiphComment* comment = file.tag())
        readComment(comment, readCover(*comment, handler), handler);
    return true;
}

template <class OggFile>
MTETagWriteResult writeOggFile(const QString& path, const MTEAudioFile& handler) {
    // Opened without reading audio properties; a file that does not parse or has no comment fails
    // before anything changes.
    OggFile file(MTETagText::fileName(path).constData(), false);
    TagLib::Ogg::XiphComment* comment = file.isValid() ? file.tag() : nullptr;
    if (!comment) {
        qCWarning(lcTags, "not a writable Ogg file: %s", qPrintable(path));
        return MTETagWriteResult::Failed;
    }
    // The comment is both the field target and the picture owner; the fields are saved even when
    // the cover is left out.
    const bool coverWritten = writeComment(comment, *comment, handler, path);
    const bool saved = file.save();
    if (!saved)
        qCWarning(lcTags, "failed to save the tags of %s", qPrintable(path));
    return tagWriteResultOf(saved, coverWritten);
}

MTETagWriteResult writeFlacFile(const QString& path, const MTEAudioFile& handler) {
    TagLib::FLAC::File file(MTETagText::fileName(path).constData(), false);
    if (!file.isValid()) {
        qCWarning(lcTags, "not a writable FLAC file: %s", qPrintable(path));
        return MTETagWriteResult::Failed;
    }
    // xiphComment(true) makes a comment when the file has none; pictures go to the FLAC file's own
    // picture blocks.
    const bool coverWritten = writeComment(file.xiphComment(true), file, handler, path);
    // ID3v1 and ID3v2 tags are stripped before the save, so the saved file keeps its tags only in
    // the Vorbis comment.
    file.strip(TagLib::FLAC::File::ID3v1 | TagLib::FLAC::File::ID3v2);
    const bool saved = file.save();
    if (!saved)
        qCWarning(lcTags, "failed to save the tags of %s", qPrintable(path));
    return tagWriteResultOf(saved, coverWritten);
}

} // namespace

bool MTEXiphTags::hasTags(TagLib::FLAC::File& file) {
    const TagLib::Ogg::XiphComment* comment = file.xiphComment(false);
    // A file counts as tagged with a non-empty comment or with any picture block, even without a
    // comment.
    return (comment && !comment->isEmpty()) || !file.pictureList().isEmpty();
}

void MTEXiphTags::readFlac(TagLib::FLAC::File& file, MTEAudioFile& handler) {
    // No comment is made here (false); the cover comes from the file's picture blocks, not from
    // the comment.
    readComment(file.xiphComment(false), readCover(file, handler), handler);
}

bool MTEXiphTags::readOgg(MTEAudioFile& handler, MTEContainer container) {
    // Every container other than OggOpus is read as Ogg Vorbis.
    return container == MTEContainer::OggOpus ? readOggFile<TagLib::Ogg::Opus::File>(handler)
                                              : readOggFile<TagLib::Ogg::Vorbis::File>(handler);
}

MTETagWriteResult MTEXiphTags::write(const QString& path, MTEContainer container,
                                     const MTEAudioFile& handler) {
    // Every container other than the two Ogg ones is written as FLAC.
    switch (container) {
    case MTEContainer::OggOpus:
        return writeOggFile<TagLib::Ogg::Opus::File>(path, handler);
    case MTEContainer::OggVorbis:
        return writeOggFile<TagLib::Ogg::Vorbis::File>(path, handler);
    default:
        return writeFlacFile(path, handler);
    }
}
