/*
 * Reads and writes the MP4 items of m4a-style files through TagLib::MP4::File for the MTEAudioFile
 * base, whose dicReadInfo map of item names to values is the shared state. dumpMediaAttribInfo
 * opens the file and records its length. readItems then turns each item into text, and readCover
 * keeps the first cover's bytes. saveID3AttribPath opens the target and removes stale spellings.
 * It writes each dicReadInfo row back as an item: track and disc as number pairs, the cover as
 * cover art, texts as string lists. It then writes the properties and saves. A file without an MP4
 * tag fails both reading and writing.
 */
#include "tags/MTEM4AAudioFile.h"

#include "tags/MTETagKeyMap.h"
#include "tags/MTETagProperties.h"
#include "tags/MTETagText.h"

#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include <algorithm>

namespace {

// MP4 item names are four Latin-1 characters ("\xA9nam") or a free-form "----:mean:name".
bool itemNameOf(const QString& key, TagLib::String* name) {
    // Every character must fit Latin-1, because the item name is built from the key's Latin-1
    // bytes.
    const bool latin1 =
        std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 256; });
    // "trkn" passes by its length of four; "Title" is refused, being neither four characters nor a
    // free-form item.
    if (!latin1 || (key.size() != 4 && !MTETagKeyMap::isFreeFormItem(key)))
        return false;
    *name = TagLib::String(key.toLatin1().toStdString(), TagLib::String::Latin1);
    return true;
}

template <class Unwanted> void removeItemsWhere(TagLib::MP4::Tag* tag, Unwanted unwanted) {
    for (const TagLib::String& name : MTETagText::namesWhere(tag->itemMap(), unwanted))
        tag->removeItem(name);
}

} // namespace

// Reading fails with a warning when TagLib rejects the file or finds no MP4 tag; nothing in the
// handler changes then.
bool MTEM4AAudioFile::dumpMediaAttribInfo() {
    TagLib::MP4::File file(MTETagText::fileName(strFilePath).constData(), true,
                           TagLib::AudioProperties::Average);
    if (!file.isValid() || !file.hasMP4Tag() || !file.tag()) {
        qCWarning(lcTags, "error dump m4a or mp4 file tags...");
        return false;
    }
    if (const auto* properties = file.audioProperties())
        dAudioLength = properties->lengthInSeconds();
    // MP4 items carry no tag version, so the version text is set empty.
    strTagVersion = QStringLiteral("");
    readItems(file.tag());
    readCover(file.tag());
    return true;
}

void MTEM4AAudioFile::readItems(const TagLib::MP4::Tag* tag) {
    const QString trackKey = keyOf(QStringLiteral("Track"));
    const auto& items = tag->itemMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString key = MTETagText::toQString(it->first);
        // The track is a number pair: (3, 12) stores "3/12" and sets iTotalTrack to 12; (3, 0)
        // stores "3" and sets it to 0.
        if (key == trackKey) {
            const TagLib::MP4::Item::IntPair pair = it->second.toIntPair();
            iTotalTrack = pair.second;
            const QString track = pair.second > 0
                                      ? QStringLiteral("%1/%2").arg(pair.first).arg(pair.second)
                                      : QString::number(pair.first);
            dicReadInfo.insert(key, track);
            continue;
        }
        // The disc goes to strDiscNumber, not dicReadInfo; the save writes it back only when it
        // holds a total.
        if (key == MTETagKeyMap::mp4ItemOfProperty(MTETagKeyMap::discField())) {
            const TagLib::MP4::Item::IntPair disc = it->second.toIntPair();
            strDiscNumber = MTETagText::numberWithTotal(QString::number(disc.first),
                                                        QString::number(disc.second));
            continue;
        }
        QStringList texts = MTETagText::toQStringList(it->second.toStringList());
        // Empty strings are dropped; an item left with no text, such as one that holds no strings,
        // stores nothing.
        texts.removeAll(QString());
        if (texts.isEmpty()) {
            qCDebug(lcTags, "string empty");
            continue;
        }
        storeValues(key, texts); // a list of several strings is several values
        adoptOtherSpelling(key, dicReadInfo.value(key).toString());
        qCDebug(lcTags, "key : %s,value : %s", qPrintable(key),
                qPrintable(dicReadInfo.value(key).toString()));
    }
}

// Only the first picture of the cover item is used.
void MTEM4AAudioFile::readCover(const TagLib::MP4::Tag* tag) {
    TagLib::MP4::Item item;
    if (!findMP4Item(tag, keyOf(QStringLiteral("AlbumImg")), &item))
        return;
    const TagLib::MP4::CoverArtList covers = item.toCoverArtList();
    if (covers.isEmpty())
        return;
    const TagLib::MP4::CoverArt& cover = covers.front();
    const QByteArray bytes = MTETagText::coverBytes(cover.data());
    // Null bytes only warn here; the MIME type is still taken from the format, but no row is
    // inserted below.
    if (bytes.isNull())
        qCWarning(lcTags, "failed to get image");
    // A format other than PNG or JPEG leaves strMineType as it was.
    if (cover.format() == TagLib::MP4::CoverArt::PNG)
        strMineType = QStringLiteral("image/png");
    else if (cover.format() == TagLib::MP4::CoverArt::JPEG)
        strMineType = QStringLiteral("image/jpeg");
    const QString key = keyOf(QStringLiteral("AlbumImg"));
    if (!bytes.isNull() && !key.isEmpty())
        dicReadInfo.insert(key, bytes);
}

MTETagWriteResult MTEM4AAudioFile::saveID3AttribPath(int mode, const QString& path) {
    qCInfo(lcTags, "M4A Save attrib information");
    // An empty target path means the mode gave nowhere to write, and nothing is opened.
    const QString target = targetPathForMode(mode, path);
    if (target.isEmpty())
        return MTETagWriteResult::Failed;
    TagLib::MP4::File file(MTETagText::fileName(target).constData(), true,
                           TagLib::AudioProperties::Average);
    // A file without an MP4 tag gets nothing written and reports Failed.
    if (!file.isValid() || !file.hasMP4Tag() || !file.tag()) {
        qCWarning(lcTags, "noop mp4 tag...");
        return MTETagWriteResult::Failed;
    }
    TagLib::MP4::Tag* tag = file.tag();
    const QString trackKey = keyOf(QStringLiteral("Track"));
    const QString coverKey = keyOf(QStringLiteral("AlbumImg"));
    const auto isStale = [this](const QString& name) { return isStaleSpelling(name); };
    // Stale spellings are removed from the file first; the same test skips their rows below, so
    // they are not written back.
    removeItemsWhere(tag, isStale);
    // Stays true unless writeCover reports a left-out cover; tagWriteResultOf combines it with the
    // save's outcome.
    bool coverWritten = true;
    for (auto it = dicReadInfo.cbegin(); it != dicReadInfo.cend(); ++it) {
        TagLib::String name;
        if (isStale(it.key()) || isKeptCopyItem(tag, it.key()) ||
            isSecondSpellingItem(it.key(), it.value()))
            continue; // the row's own copy of a name written under another item
        // Rows whose key cannot be an MP4 item name are skipped with a warning rather than failing
        // the save.
        if (!itemNameOf(it.key(), &name)) {
            qCWarning(lcTags, "skipped tag key that is no MP4 item: %s", qPrintable(it.key()));
            continue;
        }
        // Text rows are written as string lists, one string per value; text rows without text
        // remove the item; rows of any other value type are left alone.
        if (it.key() == trackKey)
            writeTrack(tag, name, it.value());
        else if (it.key() == coverKey)
            coverWritten = writeCover(tag, name, it.value(), target);
        else if (MTETagText::hasText(it.value()))
            tag->setItem(name, MTETagText::toTagStringList(MTETagText::valuesOf(it.value())));
        else if (MTETagText::isTextValue(it.value()))
            tag->removeItem(name);
        else
            qCWarning(lcTags, "skipped %s: its value is no text", qPrintable(it.key()));
    }
    if (bRemovesEncoderEntries)
        removeItemsWhere(tag, MTETagKeyMap::isStaleInNewEncode);
    // Runs after the row loop, so what it sets is applied after the rows' items.
    MTETagProperties::write(tag, *this);
    // "1/2" writes the pair (1, 2); a disc read without a total has no slash and keeps the file's
    // item.
    if (strDiscNumber.contains(u'/')) // the disc with its total, as it was read
        tag->setItem(
            MTETagText::toTagString(MTETagKeyMap::mp4ItemOfProperty(MTETagKeyMap::discField())),
            TagLib::MP4::Item(strDiscNumber.section(u'/', 0, 0).toInt(),
                              strDiscNumber.section(u'/', 1, 1).toInt()));
    const bool saved = file.save();
    if (!saved)
        qCWarning(lcTags, "failed to save the MP4 tag of %s", qPrintable(target));
    // The result reflects both the file save and whether the cover was written.
    return tagWriteResultOf(saved, coverWritten);
}

// "n" or "n/total"; a missing total falls back to the one read from the file. A track that
// is not a positive number removes the item rather than writing (0, n).
void MTEM4AAudioFile::writeTrack(TagLib::MP4::Tag* tag, const TagLib::String& name,
                                 const QVariant& value) const {
    // "5" with iTotalTrack 12 writes (5, 12); "5/10" writes (5, 10); "x" parses to 0 and removes
    // the item.
    const QString text = MTETagText::textOf(value);
    const int number = text.section(u'/', 0, 0).trimmed().toInt();
    const int givenTotal = text.section(u'/', 1, 1).trimmed().toInt();
    const int total = givenTotal > 0 ? givenTotal : iTotalTrack;
    if (number <= 0) {
        tag->removeItem(name);
        return;
    }
    // max clamps a negative total read from the file to 0, which stands for no total.
    tag->setItem(name, TagLib::MP4::Item(number, std::max(total, 0)));
}

bool MTEM4AAudioFile::writeCover(TagLib::MP4::Tag* tag, const TagLib::String& name,
                                 const QVariant& value, const QString& path) const {
    // The no-picture marker removes the cover item, which counts as a successful cover write.
    if (MTETagText::isNoPictureMarker(value)) {
        tag->removeItem(name);
        return true;
    }
    const MTETagText::CoverPicture cover = MTETagText::coverPictureOfValue(value, path);
    // A left-out cover is logged and reported; the file's existing item stays untouched.
    if (cover.isLeftOut()) {
        MTETagText::logLeftOutCover(cover, path, tag->contains(name));
        return false;
    }
    // Any format other than PNG is stored as JPEG cover art.
    const auto format = cover.format == MTETagText::CoverPicture::Format::Png
                            ? TagLib::MP4::CoverArt::PNG
                            : TagLib::MP4::CoverArt::JPEG;
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(format, cover.bytes));
    tag->setItem(name, covers);
    return true;
}

bool MTEM4AAudioFile::isSecondSpellingItem(const QString& key, const QVariant& value) const {
    const QString name = fieldOfEntryName(key);
    // A key that maps to no field, or is one the field is written under, is never a second
    // spelling.
    if (name.isEmpty() || writtenKeysOf(name).contains(key))
        return false;
    // True for the field's ID3v2 frame id, or for a free-form item holding nothing but values
    // already in the field's own row.
    return key == MTETagKeyMap::id3FrameOf(name) ||
           (MTETagKeyMap::isFreeFormItem(key) &&
            MTETagText::holdsOnly(MTETagText::valuesOf(dicReadInfo.value(keyOf(name))),
                                  MTETagText::valuesOf(value)));
}

bool MTEM4AAudioFile::isKeptCopyItem(const TagLib::MP4::Tag* tag, const QString& key) const {
    const QString name = MTETagKeyMap::fieldOfEntry(key);
    // Only fields the user left untouched can have kept copies.
    if (!untouchedNames.contains(name))
        return false;
    TagLib::String item;
    // A copy key counts once the file already holds that item.
    if (key == MTETagKeyMap::mp4CopyKey(name))
        return itemNameOf(key, &item) && tag->contains(item);
    // The field's own key counts when the file holds its alias item with the same joined text as
    // the row.
    const QString alias = MTETagKeyMap::mp4AliasOf(name);
    return key == keyOf(name) && !alias.isEmpty() && itemNameOf(alias, &item) &&
           tag->contains(item) &&
           MTETagText::joinedValues(MTETagText::toQStringList(tag->item(item).toStringList())) ==
               MTETagText::textOf(dicReadInfo.value(key));
}

bool MTEM4AAudioFile::findMP4Item(const TagLib::MP4::Tag* tag, const QString& name,
                                  TagLib::MP4::Item* item) {
    TagLib::String itemName;
    // A null tag, a key that is no item name or a missing item each give false; item may be null
    // for a plain existence test.
    if (!tag || !itemNameOf(name, &itemName) || !tag->contains(itemName))
        return false;
    if (item)
        *item = tag->item(itemName);
    return true;
}

QString MTEM4AAudioFile::mp4ItemString(const TagLib::MP4::Tag* tag, const QString& name) {
    TagLib::MP4::Item item;
    // Missing items and items without strings give the empty string.
    if (!findMP4Item(tag, name, &item) || item.toStringList().isEmpty())
        return QStringLiteral("");
    return MTETagText::toQString(item.toStringList().front());
}

// The copy carries every member, iTotalTrack included, so a copied handler can still restore a
// missing track total.
std::shared_ptr<MTEAudioFile> MTEM4AAudioFile::copy() const {
    return std::make_shared<MTEM4AAudioFile>(*this);
}
