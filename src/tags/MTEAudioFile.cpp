/*
 * Reads ID3v1 and ID3v2 tags into a handler's dictionaries and writes dicReadInfo back as an ID3v2
 * tag, with the bookkeeping the format handlers build on. Reading runs dumpID3V2Info over the
 * frames named by dicMap, then readOtherSpellings and the TXXX frames fill fields that are still
 * empty, the totals are folded into track and disc, and readPicture picks the cover.
 * takeWhatTagLibMissed later tops this up from libavformat. Writing runs saveID3V2Info, then
 * writeID3V2Tag: it removes stale user-text spellings, replaces each text frame by key, and ends
 * with the carried properties, the disc and the cover. dicMap must be filled before initProperties
 * or any read, since keyOf and every loop go through it.
 */
#include "tags/MTEAudioFile.h"

#include "tags/MTEAudioCreator.h"
#include "tags/MTEFfmpegMetadata.h"
#include "tags/MTEId3File.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagProperties.h"
#include "tags/MTETagText.h"
#include "util/GlobalFun.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace {

// The cover's family key as an ID3 frame id, built once during static initialization; it is used
// both to skip the cover in the text loops and to find picture frames.
const QString kPictureKey = MTETagKeyMap::id3FrameOf(QStringLiteral("AlbumImg"));

// Only a four-character id of capitals and digits names an ID3v2.4 frame.
bool isValidFrameId(const QByteArray& id) {
    // For example, "Title" fails on its length and lowercase letters, while "TIT2" passes.
    if (id.size() != 4)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

TagLib::ByteVector frameIdOf(const QString& key) {
    const QByteArray id = key.toUtf8();
    if (!isValidFrameId(id))
        return {};
    // On failure the result is an empty ByteVector, which callers test with isEmpty() to skip the
    // key.
    return TagLib::ByteVector(id.constData(), 4);
}

bool isBlank(const TagLib::String& text) {
    // Whitespace-only fields count as empty, so a v1 tag padded with spaces reads as absent in
    // dumpID3V1Info.
    return text.stripWhiteSpace().isEmpty();
}

TagLib::ID3v2::FrameList framesOf(const TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id) {
    // The id is looked up in the tag's map rather than by scanning frameList, and the list is
    // returned by value, so callers can remove frames from the tag while they walk it.
    const auto& map = tag->frameListMap();
    const auto found = map.find(id);
    return found == map.end() ? TagLib::ID3v2::FrameList() : found->second;
}

QString userTextName(const TagLib::ID3v2::UserTextIdentificationFrame& frame) {
    // The frame's description is mapped through MTETagKeyMap::userText; isStaleSpelling and
    // adoptOtherSpelling match on that mapped name.
    return MTETagKeyMap::userText(MTETagText::toQString(frame.description()));
}

QString userTextValue(const TagLib::ID3v2::UserTextIdentificationFrame& frame) {
    // fieldList holds the description first and then the values, so a frame with values "A" and
    // "B" leaves ["A","B"] for joinedValues once the description is dropped.
    QStringList values = MTETagText::toQStringList(frame.fieldList());
    if (!values.isEmpty())
        values.removeFirst(); // the description
    return MTETagText::joinedValues(values);
}

// An ID3v1 genre number, as ID3v2.3 taggers write it ("(35)", "35", "(35)Refinement"): its
// name. Anything else is a name already.
QString genreName(const QString& text) {
    // Static, so the pattern compiles once. Group 1 is the parenthesised code (digits, RX or CR),
    // group 2 the refinement text after it, and group 3 a bare number.
    static const QRegularExpression numbered(
        QStringLiteral("^\\((\\d{1,3}|RX|CR)\\)(.*)$|^(\\d{1,3})$"));
    const QRegularExpressionMatch match = numbered.match(text.trimmed());
    if (!match.hasMatch())
        return text;
    // A refinement after the code wins over the code: "(35)Refinement" gives "Refinement".
    if (!match.captured(2).isEmpty())
        return match.captured(2);
    // Whichever alternative matched supplies the code: "(35)" fills group 1 and "35" fills group
    // 3.
    const QString code = match.captured(1).isEmpty() ? match.captured(3) : match.captured(1);
    if (code == QLatin1String("RX"))
        return QStringLiteral("Remix");
    if (code == QLatin1String("CR"))
        return QStringLiteral("Cover");
    // A number TagLib has no genre name for comes back as an empty string, so the original text is
    // kept.
    const QString name = MTETagText::toQString(TagLib::ID3v1::genre(code.toInt()));
    return name.isEmpty() ? text : name;
}

// Every value of the frames of one id: each string of each frame, in tag order. ID3v2.4
// frames hold several strings, and ID3v2.3 taggers write several frames.
QStringList textValuesOf(const TagLib::ID3v2::FrameList& frames, bool genres) {
    QStringList values;
    for (const TagLib::ID3v2::Frame* frame : frames) {
        // A frame of another class contributes its toString() as a single value.
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        const QStringList strings = text ? MTETagText::toQStringList(text->fieldList())
                                         : QStringList{MTETagText::toQString(frame->toString())};
        for (const QString& value : strings) {
            // Empty strings are dropped; when genres is set, each value goes through genreName
            // first.
            if (!value.isEmpty())
                values += genres ? genreName(value) : value;
        }
    }
    // Duplicates are removed after genre naming, keeping the first occurrence. A numbered genre
    // and a named genre that resolve to the same name appear once, as does a string repeated
    // across frames.
    values.removeDuplicates();
    return values;
}

// ffmpeg keeps a frame it has no own frame for (the lyrics, a described comment, a track
// total) as user text; that frame would stand beside, or outlive, the value written now.
void removeStaleSpellings(TagLib::ID3v2::Tag* tag, const MTEAudioFile& handler) {
    for (TagLib::ID3v2::Frame* frame : framesOf(tag, "TXXX")) {
        const auto* userText = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        // mid(1) drops the description field, so only the frame's values are compared with what
        // dicReadInfo holds.
        if (userText &&
            handler.isStaleSpelling(userTextName(*userText),
                                    MTETagText::toQStringList(userText->fieldList()).mid(1)))
            tag->removeFrame(frame);
    }
}

void writeComment(TagLib::ID3v2::Tag* tag, const QVariant& value) {
    // Every COMM frame is removed, described ones included, before at most one undescribed comment
    // is added; a value without text leaves the tag with no comment.
    tag->removeFrames("COMM");
    if (!MTETagText::hasText(value))
        return;
    auto frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(TagLib::String::UTF8);
    // No description is set, so chosenComment prefers this frame on the next read.
    frame->setLanguage("eng");
    frame->setText(MTETagText::toTagString(MTETagText::textOf(value)));
    // release() hands ownership of the frame to the tag, so the unique_ptr does not delete it.
    tag->addFrame(frame.release());
}

void writeLyrics(TagLib::ID3v2::Tag* tag, const QVariant& value) {
    // As with the comment, every USLT frame is replaced by one UTF-8 frame or by none.
    tag->removeFrames("USLT");
    if (!MTETagText::hasText(value))
        return;
    auto frame = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>(TagLib::String::UTF8);
    frame->setText(MTETagText::toTagString(MTETagText::textOf(value)));
    tag->addFrame(frame.release());
}

// Replaces every frame of the id by one UTF-8 frame, so no older duplicate survives; several
// values become the frame's strings.
void writeTextFrame(TagLib::ID3v2::Tag* tag, const TagLib::ByteVector& id, const QVariant& value) {
    tag->removeFrames(id);
    if (!MTETagText::hasText(value))
        return;
    auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(id, TagLib::String::UTF8);
    // Each value that MTETagText::valuesOf yields becomes one string of the frame, the
    // multi-string form that textValuesOf reads back.
    frame->setText(MTETagText::toTagStringList(MTETagText::valuesOf(value)));
    tag->addFrame(frame.release());
}

// A disc read with its total becomes "n/total" in TPOS, which every reader shows, rather than
// the number alone beside a total of its own.
void writeDisc(TagLib::ID3v2::Tag* tag, const QString& disc) {
    // Without a slash nothing is done here: "2" leaves the tag as it is, while "2/3" removes the
    // disc totals held in TXXX frames and writes "2/3".
    if (!disc.contains(u'/'))
        return;
    // The disc's total names are matched case-insensitively against TXXX descriptions, so a total
    // kept under any of those names is removed before the combined frame goes in.
    const QStringList totals = MTETagKeyMap::totalNames(MTETagKeyMap::discField());
    for (TagLib::ID3v2::Frame* frame : framesOf(tag, "TXXX")) {
        const auto* userText = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (userText &&
            totals.contains(MTETagText::toQString(userText->description()), Qt::CaseInsensitive))
            tag->removeFrame(frame);
    }
    writeTextFrame(tag, frameIdOf(MTETagKeyMap::id3FrameOf(MTETagKeyMap::discField())), disc);
}

void removeEncoderEntries(TagLib::ID3v2::Tag* tag) {
    // Both user texts and comments can carry encoder entries; the description decides, and a frame
    // of neither class keeps an empty description.
    for (const char* id : {"TXXX", "COMM"}) {
        for (TagLib::ID3v2::Frame* frame : framesOf(tag, id)) {
            TagLib::String description;
            if (const auto* userText =
                    dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame))
                description = userText->description();
            else if (const auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame))
                description = comment->description();
            // This is called only when bRemovesEncoderEntries is set, after the loop in
            // writeID3V2Tag has written the managed fields.
            if (MTETagKeyMap::isStaleInNewEncode(MTETagText::toQString(description)))
                tag->removeFrame(frame);
        }
    }
}

bool isTextFrameId(const TagLib::ByteVector& id) {
    // TXXX is excluded because a user text frame needs a description, which writeTextFrame does
    // not set.
    return id.startsWith("T") && id != "TXXX";
}

// A re-encoded cover keeps the MIME type ID3 writers have always given JPEG covers.
const char* id3MimeType(const MTETagText::CoverPicture& cover) {
    return cover.reencoded ? "image/jpg" : cover.mimeType();
}

std::unique_ptr<TagLib::ID3v2::AttachedPictureFrame> newCover(const MTETagText::CoverPicture& cover,
                                                              int pictureType) {
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::Type(pictureType));
    frame->setMimeType(id3MimeType(cover));
    frame->setPicture(cover.bytes);
    return frame;
}

// Applies the cover value to the tag. A cover that can be neither re-encoded nor written as
// it is gets left out and logged, and the tag's pictures are left alone: false.
bool writePicture(TagLib::ID3v2::Tag* tag, const QVariantMap& info, int pictureType,
                  const QString& path) {
    // Only the first frame of this list is reused or removed below; any later picture frames stay
    // in the tag.
    const TagLib::ID3v2::FrameList pictures = framesOf(tag, frameIdOf(kPictureKey));
    // A missing cover key and the no-picture marker both mean "no picture".
    const bool wantsNone =
        !info.contains(kPictureKey) || MTETagText::isNoPictureMarker(info.value(kPictureKey));
    auto* first = pictures.isEmpty()
                      ? nullptr
                      : dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
    if (first)
        qCInfo(lcTags, "size:%d,count:%d", int(first->picture().size()), int(pictures.size()));
    // With no picture wanted, the first picture frame is removed and the call counts as success.
    if (wantsNone) {
        if (!pictures.isEmpty())
            tag->removeFrame(pictures.front());
        return true;
    }
    const MTETagText::CoverPicture cover =
        MTETagText::coverPictureOfValue(info.value(kPictureKey), path);
    // A left-out cover returns false before any picture frame is touched; the log records whether
    // the file already had pictures.
    if (cover.isLeftOut()) {
        MTETagText::logLeftOutCover(cover, path, !pictures.isEmpty());
        return false;
    }
    // An existing first frame is updated in place: its type, MIME type and bytes are replaced,
    // while its description and its position in the tag are kept.
    if (first) {
        first->setType(TagLib::ID3v2::AttachedPictureFrame::Type(pictureType));
        first->setMimeType(id3MimeType(cover));
        first->setPicture(cover.bytes);
        return true;
    }
    // This is reached when the first frame of the id is not an AttachedPictureFrame; that frame is
    // removed and a new one is added.
    if (!pictures.isEmpty())
        tag->removeFrame(pictures.front());
    tag->addFrame(newCover(cover, pictureType).release());
    qCInfo(lcTags, "empty img");
    return true;
}

// The comment is the frame without description, else the first whose description names no data
// for players: "iTunNORM", "Track:iTunNORM" or "iTunes_CDDB_1" hold numbers, not the user's text.
const TagLib::ID3v2::CommentsFrame* chosenComment(const TagLib::ID3v2::FrameList& frames) {
    const TagLib::ID3v2::CommentsFrame* chosen = nullptr;
    for (const TagLib::ID3v2::Frame* frame : frames) {
        const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
        if (!comment)
            continue;
        qCInfo(lcTags, "des-------%s", comment->description().toCString(true));
        qCInfo(lcTags, "com-------%s", comment->text().toCString(true));
        // An undescribed frame replaces a described choice but not an earlier undescribed one. A
        // described frame is taken only while nothing is chosen and isDataForPlayers rejects its
        // description. For example, [iTunNORM, "notes", ""] skips the first, picks "notes", then
        // replaces it with the undescribed third frame.
        const bool described = !comment->description().isEmpty();
        if (!described && (!chosen || !chosen->description().isEmpty()))
            chosen = comment;
        else if (!chosen &&
                 !MTETagKeyMap::isDataForPlayers(MTETagText::toQString(comment->description())))
            chosen = comment;
    }
    return chosen;
}

} // namespace

// dicMap has no default entries in this class, so here this only sets the file type and length;
// dicReadInfo gets its keys when initProperties runs again with a filled dicMap.
MTEAudioFile::MTEAudioFile() {
    initProperties();
}

MTEAudioFile::~MTEAudioFile() = default;

MTEContainer MTEAudioFile::container() const {
    // The factory's container wins. A handler without a path stays None; otherwise the path's
    // extension decides, with no probed codec.
    if (eumContainer != MTEContainer::None || strFilePath.isEmpty())
        return eumContainer;
    return MTEAudioCreator::containerOfPath(strFilePath);
}

QString MTEAudioFile::strArtist() const {
    return getValueForKey(QStringLiteral("Artist")).toString();
}

QString MTEAudioFile::keyOf(const QString& logicalName) const {
    // An empty logical name returns at once; a name missing from dicMap yields an empty key, since
    // toString() of an invalid QVariant is empty.
    return logicalName.isEmpty() ? QString() : dicMap.value(logicalName).toString();
}

QVariant MTEAudioFile::valueIn(const QVariantMap& tags, const QString& logicalName) const {
    const QString key = keyOf(logicalName);
    // A name the family lacks gives a null QVariant rather than a lookup of the empty key.
    return key.isEmpty() ? QVariant() : tags.value(key);
}

QVariant MTEAudioFile::getValueForKey(const QString& logicalName) const {
    return valueIn(dicReadInfo, logicalName);
}

void MTEAudioFile::initProperties() {
    // Every family key gets an entry, so later steps can test dicReadInfo.contains(key), as the
    // track total does, and writeID3V2Tag visits every key.
    for (auto it = dicMap.cbegin(); it != dicMap.cend(); ++it) {
        const QString key = it.value().toString();
        if (it.key() == QLatin1String("AlbumImg"))
            dicReadInfo.insert(key, MTETagText::noPictureMarker());
        else
            dicReadInfo.insert(key, QString());
    }
    eumFileType = MTEFileTypeOther;
    dAudioLength = 0.0;
}

void MTEAudioFile::restoreFromLocalFile() {
    // initProperties resets eumFileType to Other, so the family is saved here and restored before
    // the re-read.
    const int fileType = eumFileType;
    dicReadInfo.clear();
    initProperties();
    eumFileType = fileType; // the handler's class fixes its family
    // This is virtual, so the subclass's reader runs; the base version only returns true.
    dumpMediaAttribInfo();
}

bool MTEAudioFile::dumpMediaAttribInfo() {
    return true;
}

MTETagWriteResult MTEAudioFile::saveID3AttribPath(int, const QString&) {
    return MTETagWriteResult::Failed; // the base writes nothing
}

void MTEAudioFile::dumpID3V1Info(const TagLib::ID3v1::Tag* tag) {
    // The tag counts as absent when every text field is blank and both year and track are zero.
    if (!tag || (isBlank(tag->title()) && isBlank(tag->artist()) && isBlank(tag->album()) &&
                 isBlank(tag->comment()) && isBlank(tag->genre()) && tag->year() == 0 &&
                 tag->track() == 0)) {
        qCInfo(lcTags, "none id3v1 tag or id3v2 tag found!");
        eumID3Version = MTEID3VersionNone;
        strTagVersion = QStringLiteral("ID3 Unkown");
        return;
    }
    eumID3Version = MTEID3Version1;
    strTagVersion = QStringLiteral("ID3 V1.1");
    // Only keys the family has are stored; a zero year or track is stored as the text "0".
    const auto store = [this](const char* name, const QString& value) {
        const QString key = keyOf(QLatin1String(name));
        if (!key.isEmpty())
            dicReadInfo.insert(key, value);
    };
    store("Title", MTETagText::toQString(tag->title()));
    store("Artist", MTETagText::toQString(tag->artist()));
    store("Album", MTETagText::toQString(tag->album()));
    store("Comment", MTETagText::toQString(tag->comment()));
    store("Genre", MTETagText::toQString(tag->genre()));
    store("Date", QString::number(tag->year()));
    store("Track", QString::number(tag->track()));
}

QString MTEAudioFile::id3v2TagVersion(int majorVersion, int revisionNumber) {
    // For example, major version 4 and revision 0 give "ID3 V2.4.0".
    return QStringLiteral("ID3 V2.%1.%2").arg(majorVersion).arg(revisionNumber);
}

void MTEAudioFile::dumpID3V2Info(const TagLib::ID3v2::Tag* tag) {
    if (!tag)
        return;
    // The header numbers and strTagVersion are set before any frame is read, so they hold even
    // when no managed frame is found.
    majorVersion = int(tag->header()->majorVersion());
    revisionNumber = int(tag->header()->revisionNumber());
    tagSize = int(tag->header()->tagSize());
    strTagVersion = id3v2TagVersion(majorVersion, revisionNumber);
    qCDebug(lcTags, "comments : %s", tag->comment().toCString(false));

    // This walks the family table, so only frames the table names are read here; the cover, and
    // keys that are no frame id, are skipped.
    for (const QVariant& value : dicMap) {
        const QString key = value.toString();
        if (key == kPictureKey)
            continue;
        const TagLib::ByteVector id = frameIdOf(key);
        if (id.isEmpty())
            continue;
        const TagLib::ID3v2::FrameList frames = framesOf(tag, id);
        if (frames.isEmpty())
            continue;
        qCInfo(lcTags, "framelist count : %u", frames.size());
        if (id == "COMM") {
            // The chosen comment's description is kept in fileSpellings, so fieldOfEntryName
            // treats this file's spelling of the comment as its own when writing.
            if (const TagLib::ID3v2::CommentsFrame* comment = chosenComment(frames)) {
                dicReadInfo.insert(key, MTETagText::toQString(comment->text()));
                fileSpellings.commentDescription = MTETagText::toQString(comment->description());
            }
        } else if (id == "USLT") {
            // Each frame overwrites the one before: the last of the lyrics stays.
            dicReadInfo.insert(key, MTETagText::toQString(frames.back()->toString()));
        } else {
            // Every other id goes through textValuesOf, with genre naming for TCON only;
            // storeValues also lists several values in dicValueLists.
            storeValues(key, textValuesOf(frames, id == "TCON"));
        }
    }

    // This runs after the table's frames, so alternative frames and TXXX spellings fill only the
    // fields the table left without text.
    readOtherSpellings(tag);
    const TagLib::ID3v2::FrameList userTexts = framesOf(tag, "TXXX");
    for (const TagLib::ID3v2::Frame* frame : userTexts) {
        if (const auto* userText =
                dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame))
            adoptOtherSpelling(userTextName(*userText), userTextValue(*userText));
    }
    // The total of a field in a user text of its own.
    const auto userTotal = [&userTexts](const QString& field) {
        // The first total name, in totalNames order, that matches a TXXX description
        // case-insensitively supplies the total; with no match the total is an empty string.
        const QStringList names = MTETagKeyMap::totalNames(field);
        for (const QString& name : names) {
            for (const TagLib::ID3v2::Frame* frame : userTexts) {
                const auto* userText =
                    dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
                if (userText && MTETagText::toQString(userText->description())
                                        .compare(name, Qt::CaseInsensitive) == 0)
                    return userTextValue(*userText);
            }
        }
        return QString();
    };
    const QString track = QStringLiteral("Track");
    // The total is folded in only when the family has a track key that dicReadInfo holds. For
    // example, "5" and a user-text total "12" go together to numberWithTotal.
    if (const QString key = keyOf(track); dicReadInfo.contains(key))
        dicReadInfo.insert(
            key, MTETagText::numberWithTotal(dicReadInfo.value(key).toString(), userTotal(track)));
    const QString disc = MTETagKeyMap::discField();
    const TagLib::ID3v2::FrameList discs = framesOf(tag, frameIdOf(MTETagKeyMap::id3FrameOf(disc)));
    // The disc goes to strDiscNumber, outside dicReadInfo, taken from the first frame only.
    if (!discs.isEmpty())
        strDiscNumber = MTETagText::numberWithTotal(
            MTETagText::toQString(discs.front()->toString()), userTotal(disc));
    // The cover is read last; a null tag returned at the top, so eumID3Version is set to version 2
    // only once a tag was processed.
    readPicture(tag);
    eumID3Version = MTEID3Version2;
}

// A managed field the table's frames left without text takes the frame that holds it in such a
// file (iTunes' GRP1 for the grouping), else a frame of another version's id (ID3v2.3's TYER in
// an ID3v2.4 tag).
void MTEAudioFile::readOtherSpellings(const TagLib::ID3v2::Tag* tag) {
    // For each logical name, the key map's alternative frame is read only while the field has no
    // text. Its id is then recorded in fileSpellings.alternativeFrames as this file's spelling of
    // the name.
    for (auto it = dicMap.cbegin(); it != dicMap.cend(); ++it) {
        const QString frameId = MTETagKeyMap::id3AlternativeFrame(it.key());
        const TagLib::ID3v2::FrameList frames = framesOf(tag, frameIdOf(frameId));
        if (frames.isEmpty() || MTETagText::hasText(dicReadInfo.value(it.value().toString())))
            continue;
        storeValues(it.value().toString(), textValuesOf(frames, false));
        fileSpellings.alternativeFrames += frameId;
    }
    // Every plain text frame (TXXX excluded) is then offered under its four-character id;
    // adoptOtherSpelling ignores a frame whose id is the family key itself, and a field that
    // already has text.
    for (const TagLib::ID3v2::Frame* frame : tag->frameList()) {
        if (dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame) &&
            !dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame))
            adoptOtherSpelling(QString::fromLatin1(frame->frameID().data(), 4),
                               MTETagText::toQString(frame->toString()));
    }
}

// The front cover when there is one that decodes, else the first picture that decodes.
void MTEAudioFile::readPicture(const TagLib::ID3v2::Tag* tag) {
    // Pictures that do not decode are skipped. Once a picture is chosen, only a front cover can
    // replace it, and a front cover ends the search. For example, [back, front] first takes the
    // back cover, then the front one, and stops.
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    QByteArray chosenCover;
    for (const TagLib::ID3v2::Frame* frame : framesOf(tag, frameIdOf(kPictureKey))) {
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        const QByteArray cover =
            picture ? MTETagText::coverBytes(picture->picture()) : QByteArray();
        if (cover.isNull() ||
            (chosen && picture->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover))
            continue;
        chosen = picture;
        chosenCover = cover;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            break;
    }
    // When no frame decodes, nothing is stored, so the no-picture marker from initProperties stays
    // for takeFfmpegCover to fill.
    if (!chosen)
        return;
    dicReadInfo.insert(kPictureKey, chosenCover);
    iPictureType = int(chosen->type());
}

MTETagWriteResult MTEAudioFile::saveID3V2Info(const QString& path) {
    // Writing over the handler's own file uses its known container; another path goes by its
    // extension alone.
    const MTEContainer kind =
        path == strFilePath ? container() : MTEAudioCreator::containerOfPath(path);
    const bool id3Chunk = kind == MTEContainer::Wav || kind == MTEContainer::Aiff;
    // WAV and AIFF are opened for their ID3 chunk and MP2 as its own kind; every other container
    // is opened as MP3.
    MTEId3File file(path, id3Chunk || kind == MTEContainer::Mp2 ? kind : MTEContainer::Mp3, true);
    TagLib::ID3v2::Tag* tag = file.tag(file.createsTagOnWrite());
    if (!tag) {
        qCWarning(lcTags, "failed to dump id3v2tag...");
        return MTETagWriteResult::Failed;
    }
    // The tag is changed in memory first. A left-out cover does not stop the save; it only changes
    // the result through tagWriteResultOf.
    const bool pictureWritten = writeID3V2Tag(tag, path);
    // Saving ID3v2.4 alone strips the ID3v1 and APE tags, so no stale value comes back.
    const bool saved = file.save();
    if (!saved)
        qCWarning(lcTags, "failed to save the ID3v2 tag of %s", qPrintable(path));
    return tagWriteResultOf(saved, pictureWritten);
}

bool MTEAudioFile::writeID3V2Tag(TagLib::ID3v2::Tag* tag, const QString& path) const {
    // This runs before anything is written, so only frames the file already had are judged stale.
    removeStaleSpellings(tag, *this);
    // The keys of dicReadInfo are walked, not those of dicMap. Each writer removes the id's frames
    // before checking the value, so a value without text clears the field.
    for (auto it = dicReadInfo.cbegin(); it != dicReadInfo.cend(); ++it) {
        const QString& key = it.key();
        if (key == kPictureKey)
            continue;
        const TagLib::ByteVector id = frameIdOf(key);
        if (id.isEmpty()) {
            qCWarning(lcTags, "skipped tag key that is no frame id: %s", qPrintable(key));
            continue;
        }
        if (!MTETagText::isTextValue(it.value())) {
            qCWarning(lcTags, "skipped %s: its value is no text", qPrintable(key));
            continue;
        }
        if (id == "COMM")
            writeComment(tag, it.value());
        else if (id == "USLT")
            writeLyrics(tag, it.value());
        else if (isTextFrameId(id))
            writeTextFrame(tag, id, it.value());
        else
            qCWarning(lcTags, "skipped frame %s: not a text frame", qPrintable(key));
    }
    if (bRemovesEncoderEntries)
        removeEncoderEntries(tag);
    // writeDisc runs after these, so an "n/total" disc replaces whatever TPOS the earlier steps
    // left.
    MTETagProperties::write(tag, *this);
    writeDisc(tag, strDiscNumber);
    return writePicture(tag, dicReadInfo, iPictureType, path);
}

void MTEAudioFile::saveID3V1Info(TagLib::ID3v1::Tag* tag) const {
    if (!tag)
        return;
    const auto text = [this](const char* name) {
        return MTETagText::toTagString(getValueForKey(QLatin1String(name)).toString());
    };
    tag->setTitle(text("Title"));
    tag->setArtist(text("Artist"));
    tag->setAlbum(text("Album"));
    tag->setComment(text("Comment"));
    tag->setGenre(text("Genre"));
    // Year and track are parsed as whole unsigned numbers; text such as "2004-05-01" or "3/12"
    // fails to parse and gives 0.
    tag->setYear(getValueForKey(QStringLiteral("Date")).toString().toUInt());
    tag->setTrack(getValueForKey(QStringLiteral("Track")).toString().toUInt());
}

std::shared_ptr<MTEAudioFile> MTEAudioFile::copy() const {
    // This builds a plain MTEAudioFile from this one, so the result is of the base class even when
    // called through a subclass that keeps this version.
    return std::make_shared<MTEAudioFile>(*this);
}

QVariantMap MTEAudioFile::encodeWithCoder() const {
    // Only the two dictionaries are coded; path, versions, value lists and disc are not, so
    // initWithCoder yields a handler without them.
    return {{QStringLiteral("dicMap"), dicMap}, {QStringLiteral("dicReadInfo"), dicReadInfo}};
}

std::shared_ptr<MTEAudioFile> MTEAudioFile::initWithCoder(const QVariantMap& coder) {
    const QVariantMap map = coder.value(QStringLiteral("dicMap")).toMap();
    // The family is recovered from the key table itself, so the fitting handler class is chosen
    // without a stored type.
    const int fileType = MTETagKeyMap::fileTypeOfMap(map);
    std::shared_ptr<MTEAudioFile> file = MTEAudioCreator::makeHandlerOfType(fileType);
    // Family, table and tags are set after construction, replacing whatever the new handler's
    // defaults put there.
    file->eumFileType = fileType;
    file->dicMap = map;
    file->dicReadInfo = coder.value(QStringLiteral("dicReadInfo")).toMap();
    return file;
}

void MTEAudioFile::storeValues(const QString& key, const QStringList& values) {
    // For example, ["A","B"] lists both values under the key and stores their joined text, while a
    // single value removes any list a previous read left.
    if (values.size() > 1)
        dicValueLists.insert(key, values);
    else
        dicValueLists.remove(key);
    dicReadInfo.insert(key, MTETagText::joinedValues(values));
}

void MTEAudioFile::takeWhatTagLibMissed(QSet<QString> valuesRead) {
    // reading stays empty when ffmpegEntries came from the caller's probe. It is filled only when
    // this call reads the file itself, and is handed on so the cover step need not read again.
    std::optional<MTEFfmpegMetadata> reading;
    if (!ffmpegEntries) {
        if (!reading.emplace().read(strFilePath))
            return;
        ffmpegEntries = reading->entries;
    }
    // valuesRead is taken by value, so widening it with every text TagLib stored and each part of
    // the disc leaves the caller's set unchanged.
    for (const QVariant& value : std::as_const(dicReadInfo)) {
        if (MTETagText::isTextValue(value)) {
            for (const QString& text : MTETagText::valuesOf(value))
                valuesRead.insert(text.trimmed());
        }
    }
    // For example, "2/3" adds "2" and "3", and an empty disc adds one empty string.
    for (const QString& part : strDiscNumber.split(u'/'))
        valuesRead.insert(part.trimmed());
    // ffmpeg joins several values of one field with ';'.
    const auto isRead = [&valuesRead](const QString& value) {
        // An entry counts as read only if every ';'-separated part is among the values read: "A;B"
        // with only "A" read counts as missed.
        const QStringList parts = value.split(u';');
        return std::all_of(parts.begin(), parts.end(), [&valuesRead](const QString& part) {
            return valuesRead.contains(part.trimmed());
        });
    };
    int missed = 0;
    for (const auto& [key, value] : std::as_const(*ffmpegEntries)) {
        if (!isRead(value) && takeMissedEntry(key, value))
            ++missed;
    }
    // No cover is fetched unless at least one entry was taken, so a file TagLib read in full costs
    // no second libavformat read.
    if (!missed)
        return;
    qCInfo(lcTags, "%d tags of %s read through libavformat, which TagLib's reading missed", missed,
           qPrintable(strFilePath));
    takeFfmpegCover(reading);
}

bool MTEAudioFile::takeMissedEntry(const QString& key, const QString& value) {
    // Entries the key map marks with isNoTagValue are never taken.
    if (MTETagKeyMap::isNoTagValue(key))
        return false;
    const QString field = fieldOfEntryName(key);
    // The disc is held apart in strDiscNumber and taken only when TagLib found none.
    if (field.isEmpty() && MTETagKeyMap::propertyOfEntry(key) == MTETagKeyMap::discField()) {
        if (!strDiscNumber.isEmpty())
            return false;
        strDiscNumber = value;
        return true;
    }
    // An entry no managed field claims is kept as it stands for the tag copy.
    if (field.isEmpty()) {
        ffmpegOnlyEntries.append({key, value});
        return true;
    }
    // A part of the field (a total), or a value of its own beside the one TagLib read.
    const QString familyKey = keyOf(field);
    // A total or other part of the field, a field the family lacks, and a field TagLib already
    // filled are all left alone; only an empty managed field takes the value.
    if (MTETagKeyMap::partNames(field).contains(MTETagKeyMap::bareName(key), Qt::CaseInsensitive) ||
        familyKey.isEmpty() || MTETagText::hasText(dicReadInfo.value(familyKey)))
        return false;
    dicReadInfo.insert(familyKey, value);
    return true;
}

void MTEAudioFile::takeFfmpegCover(std::optional<MTEFfmpegMetadata>& reading) {
    const QString pictureKey = keyOf(QStringLiteral("AlbumImg"));
    // This acts only when the family has a cover key that still holds the no-picture marker, that
    // is, when no cover was read.
    if (pictureKey.isEmpty() || !MTETagText::isNoPictureMarker(dicReadInfo.value(pictureKey)))
        return;
    // The reading made in takeWhatTagLibMissed is reused; otherwise the file is read now, and a
    // failed read leaves the cover as it was.
    if (!reading && !reading.emplace().read(strFilePath))
        return;
    // A reading with null cover bytes changes nothing.
    if (!reading->cover.isNull()) {
        dicReadInfo.insert(pictureKey, reading->cover);
        iPictureType = reading->pictureType;
    }
}

void MTEAudioFile::adoptOtherSpelling(const QString& entryName, const QString& value) {
    // An entry that logicalNameOfEntry maps to a managed name fills that name's key, unless the
    // entry is the key itself, its value is empty, or the key already has text.
    const QString key = keyOf(MTETagKeyMap::logicalNameOfEntry(entryName));
    if (!key.isEmpty() && key != entryName && !value.isEmpty() &&
        !MTETagText::hasText(dicReadInfo.value(key)))
        dicReadInfo.insert(key, value);
}

QString MTEAudioFile::fieldOfEntryName(const QString& entryName) const {
    return MTETagKeyMap::fieldOfEntry(entryName, fileSpellings);
}

bool MTEAudioFile::isStaleSpelling(const QString& entryName, const QStringList& values) const {
    const QString logicalName = fieldOfEntryName(entryName);
    if (logicalName.isEmpty())
        return false;
    // For an untouched name, other spellings are kept unless isSecondSpelling finds that they only
    // repeat the value.
    if (untouchedNames.contains(logicalName))
        return isSecondSpelling(entryName, values, logicalName);
    // For a name the write changes, an entry is stale when it is not one of the keys written and
    // some written key is in dicReadInfo; if none is present, the name's entries stay.
    const QStringList keys = writtenKeysOf(logicalName);
    return !keys.contains(entryName) &&
           std::any_of(keys.begin(), keys.end(),
                       [this](const QString& key) { return dicReadInfo.contains(key); });
}

// ffmpeg's copy keeps a field under its own key where the output's format has another name
// for it ("author", "date", "lyrics-eng" as ID3 user texts or WMA attributes, "AUTHOR" beside
// "ARTIST" in Vorbis comments), and under the source's spelling where it knows none
// ("ORGANIZATION", "WM/Lyrics"). MP4 files keep the items other readers look in
// (MTETagKeyMap::mp4CopyKey).
bool MTEAudioFile::isSecondSpelling(const QString& entryName, const QStringList& values,
                                    const QString& logicalName) const {
    const MTEContainer kind = container();
    const QVariant value = dicReadInfo.value(keyOf(logicalName));
    // MP4 and unknown containers keep every copy, and so does a name with no text to compare
    // against.
    if (kind == MTEContainer::Mp4 || kind == MTEContainer::None || !MTETagText::hasText(value))
        return false;
    // An entry that holds a part of the field's text counts as a second spelling without comparing
    // values.
    if (MTETagKeyMap::isPartInText(entryName, logicalName))
        return true;
    // The output's own names for the field: the family key by default, the Xiph field names for
    // FLAC and Ogg, and the ASF name for WMA.
    QStringList ownNames{keyOf(logicalName)};
    if (kind == MTEContainer::Flac || kind == MTEContainer::OggVorbis ||
        kind == MTEContainer::OggOpus)
        ownNames = MTETagKeyMap::xiphFieldNames(logicalName);
    else if (kind == MTEContainer::Asf)
        ownNames = QStringList{MTETagKeyMap::asfName(logicalName)};
    // The entry is stale only when it uses none of those names and holdsOnly accepts its values
    // against the values read.
    return !ownNames.contains(entryName, Qt::CaseInsensitive) &&
           MTETagText::holdsOnly(MTETagText::valuesOf(value), values);
}

QStringList MTEAudioFile::writtenKeysOf(const QString& logicalName) const {
    QStringList keys;
    if (const QString key = keyOf(logicalName); !key.isEmpty())
        keys += key;
    // M4A files also write the copy key the key map gives for the name, so that key counts as
    // written too.
    if (eumFileType == MTEFileTypeM4A) {
        if (const QString key = MTETagKeyMap::mp4CopyKey(logicalName); !key.isEmpty())
            keys += key;
    }
    return keys;
}

QString MTEAudioFile::targetPathForMode(int mode, const QString& path) const {
    // Mode 0 writes into the file at path itself.
    if (mode == 0)
        return path;
    // An unknown mode, or mode 1 or 2 without a path, falls back to the handler's own file.
    if ((mode != 1 && mode != 2) || path.isEmpty()) {
        if (mode != 1 && mode != 2)
            qCInfo(lcTags, "oops......");
        return strFilePath;
    }
    qCInfo(lcTags, "Create new file and save to new location...:%s", qPrintable(path));
    // Modes 1 and 2 are handled alike: the handler's own file is copied to the target the helper
    // derives from path.
    const QString target =
        GlobalFun::makeSureFullPathIdenticalAndHaveExtention(path, QStringLiteral("mp3"));
    QFile::remove(target); // the reservation is an empty file; the copy takes its place
    QFile source(strFilePath);
    if (target.isEmpty() || !source.copy(target)) {
        qCWarning(lcTags, "copy file error:%s", qPrintable(source.errorString()));
        return {};
    }
    return target;
}
