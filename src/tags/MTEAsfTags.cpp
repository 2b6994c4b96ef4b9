/*
 * Reads and writes the tags of WMA (ASF) files through TagLib, using the key map to turn the
 * handler's field keys into ASF names. On read, repeated attributes are put back in file order
 * with texts parsed from the header. Their values are gathered per lower-cased name and merged
 * with the content description. The best cover is picked from the picture attributes. On write,
 * stale spellings go first, then each field the handler holds, with oversized covers re-encoded as
 * a smaller JPEG. Encoder entries, properties and the disc number follow before the save, and the
 * result reports both the save and the cover.
 */
#include "tags/MTEAsfTags.h"

#include "tags/MTEAsfHeader.h"
#include "tags/MTEAudioFile.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagProperties.h"
#include "tags/MTETagText.h"

#include <QColorSpace>
#include <QHash>
#include <QSet>

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/tstringlist.h>

namespace {

// The one attribute name used for every picture read, written or removed, taken from the key map's
// ASF name for "AlbumImg".
const TagLib::String kPictureName =
    MTETagText::toTagString(MTETagKeyMap::asfName(QStringLiteral("AlbumImg")));
// The most an attribute of the extended content description holds; a bigger picture is
// stored where readers do not look for covers.
constexpr int kMaxPictureBytes = 65535 - 1024;

using Description = MTETagKeyMap::AsfDescription;

// None means the name has no slot in the content description and lives only in attributes.
Description descriptionOf(const QString& asfName) {
    return MTETagKeyMap::asfDescriptionOf(asfName);
}

// Description::None yields an empty String, which readField drops as no value.
TagLib::String descriptionText(const TagLib::ASF::Tag* tag, Description field) {
    switch (field) {
    case Description::Title:
        return tag->title();
    case Description::Author:
        return tag->artist();
    case Description::Copyright:
        return tag->copyright();
    case Description::Comment:
        return tag->comment();
    case Description::None:
        break;
    }
    return {};
}

// Description::None leaves the tag unchanged.
void setDescriptionText(TagLib::ASF::Tag* tag, Description field, const TagLib::String& text) {
    switch (field) {
    case Description::Title:
        tag->setTitle(text);
        break;
    case Description::Author:
        tag->setArtist(text);
        break;
    case Description::Copyright:
        tag->setCopyright(text);
        break;
    case Description::Comment:
        tag->setComment(text);
        break;
    case Description::None:
        break;
    }
}

// Numeric attributes are rendered in decimal. Any other type, such as booleans, byte arrays or
// pictures, yields an empty string, which the callers treat as no text.
QString attributeText(const TagLib::ASF::Attribute& attribute) {
    switch (attribute.type()) {
    case TagLib::ASF::Attribute::UnicodeType:
        return MTETagText::toQString(attribute.toString());
    case TagLib::ASF::Attribute::DWordType:
        return QString::number(attribute.toUInt());
    case TagLib::ASF::Attribute::QWordType:
        return QString::number(attribute.toULongLong());
    case TagLib::ASF::Attribute::WordType:
        return QString::number(attribute.toUShort());
    default:
        return {};
    }
}

// The texts of the attributes by name in lower case (names in any letter case are one field),
// each text once, in the order of the list.
QHash<QString, QStringList> attributeValuesByName(const TagLib::ASF::AttributeListMap& attributes) {
    // The set mirrors the list so the duplicate test stays cheap while the list keeps the order.
    // For example, "Genre" holding ["Rock","Pop"] and "genre" holding ["rock","Pop"] give "genre"
    // → ["Rock","Pop","rock"], because text comparison is case-sensitive.
    QHash<QString, QStringList> values;
    QHash<QString, QSet<QString>> seen;
    for (const auto& [name, list] : attributes) {
        const QString key = MTETagText::toQString(name).toLower();
        // The entry is created even when no text survives, so a name with only non-text attributes
        // maps to an empty list.
        QStringList& texts = values[key];
        QSet<QString>& known = seen[key];
        for (const TagLib::ASF::Attribute& attribute : list) {
            if (const QString text = attributeText(attribute);
                !text.isEmpty() && !known.contains(text)) {
                texts += text;
                known.insert(text);
            }
        }
    }
    return values;
}

// Repeated attributes are several values of one field; a content description field's text
// comes first, and writers keep its further values (ffmpeg a copy) in attributes of its name.
QStringList readField(const TagLib::ASF::Tag* tag, const QHash<QString, QStringList>& attributes,
                      const QString& asfName) {
    QStringList values;
    if (const Description field = descriptionOf(asfName); field != Description::None) {
        if (const QString text = MTETagText::toQString(descriptionText(tag, field));
            !text.isEmpty())
            values += text;
    }
    // The lookup lower-cases the name to match the keys of attributeValuesByName. A text equal to
    // the description's is skipped, so a title stored in both places is returned once.
    for (const QString& text : attributes.value(asfName.toLower())) {
        if (!values.contains(text))
            values += text;
    }
    return values;
}

// The attributes in the order of the file: each list led by the values of the extended content
// description, which TagLib lists after those of the metadata library.
void putInFileOrder(TagLib::ASF::AttributeList& list, const QStringList& described) {
    // Each described text pulls the first Unicode attribute with that text out of rest, and
    // whatever is left keeps its order at the end. For example, [A, B, C] with described ["B","C"]
    // becomes [B, C, A]. Texts with no matching attribute are passed over.
    TagLib::ASF::AttributeList ordered;
    TagLib::ASF::AttributeList rest = list;
    for (const QString& text : described) {
        const auto found = std::find_if(rest.begin(), rest.end(), [&text](const auto& attribute) {
            return attribute.type() == TagLib::ASF::Attribute::UnicodeType &&
                   MTETagText::toQString(attribute.toString()) == text;
        });
        if (found != rest.end()) {
            ordered.append(*found);
            rest.erase(found);
        }
    }
    list = ordered.append(rest);
}

// The front cover when one decodes, else the first picture that decodes.
QByteArray readCover(const TagLib::ASF::Tag* tag, MTEAudioFile& handler) {
    // No picture attribute gives a null array, which read takes as no cover.
    if (!tag->contains(kPictureName))
        return {};
    QByteArray chosen;
    // Trace: [back cover that decodes, front cover that does not, front cover that decodes]
    // chooses the back cover, skips the second, then takes the third and stops. A later non-front
    // picture never replaces an earlier choice, and iPictureType follows whichever picture was
    // last chosen.
    for (const TagLib::ASF::Attribute& attribute : tag->attribute(kPictureName)) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        const QByteArray cover =
            picture.isValid() ? MTETagText::coverBytes(picture.picture()) : QByteArray();
        const bool front = picture.type() == TagLib::ASF::Picture::FrontCover;
        if (cover.isNull() || (!chosen.isNull() && !front))
            continue;
        chosen = cover;
        handler.iPictureType = int(picture.type());
        if (front)
            break;
    }
    return chosen;
}

// The pixels alone, in sRGB: a JPEG carries the picture's texts (PNG text chunks, XMP
// packets) and colour profile in markers of their own, which can outweigh the pixels.
QImage pixelsOnly(const QImage& image) {
    // Conversion to 32-bit RGB, keeping alpha only when the source has it, gives the raw copy
    // below a known layout.
    QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
    // Only a valid colour space other than sRGB is converted; an image without one is left as it
    // is.
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace::SRgb)
        pixels.convertToColorSpace(QColorSpace::SRgb);
    // Built over the bits, the copy has neither texts nor colour space; sRGB is what a
    // picture without profile is taken to be.
    return QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                  pixels.format())
        .copy();
}

// A JPEG of the picture small enough for the attribute: the pixels alone, made smaller
// while that still shrinks them until they fit. Empty when none fits.
TagLib::ByteVector fittingJpeg(const QImage& picture) {
    // Each round encodes the current image and returns the first encoding within the limit.
    // Otherwise the image is scaled to 80%, for example 1000×800 to 800×640.
    QImage image = pixelsOnly(picture);
    while (!image.isNull()) {
        const TagLib::ByteVector jpeg = MTETagText::jpegBytesOfImage(image);
        // An empty encoding does not end the search; a smaller size is tried as well.
        if (!jpeg.isEmpty() && int(jpeg.size()) <= kMaxPictureBytes)
            return jpeg;
        const QImage smaller =
            image.scaled(image.size() * 0.8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The loop ends when a step shrinks neither side. A 2×2 image stays 2×2, because 1.6
        // rounds back to 2.
        if (smaller.width() >= image.width() && smaller.height() >= image.height())
            break;
        image = smaller;
    }
    return {};
}

bool writeCover(TagLib::ASF::Tag* tag, const QVariant& value, int pictureType,
                const QString& path) {
    // The no-picture marker deletes every picture attribute and counts as a cover written.
    if (MTETagText::isNoPictureMarker(value)) {
        tag->removeItem(kPictureName);
        return true;
    }
    MTETagText::CoverPicture cover = MTETagText::coverPictureOfValue(value, path);
    // Only a cover that was not already left out and exceeds the limit is re-encoded, from the
    // image decoded out of the value.
    if (!cover.isLeftOut() && int(cover.bytes.size()) > kMaxPictureBytes) {
        const QImage image = MTETagText::imageOfValue(value);
        cover.bytes = fittingJpeg(image);
        // An image that does not decode or never fits is refused. Nothing is removed, so any
        // picture already in the file stays, and false marks the cover as not written.
        if (cover.bytes.isEmpty()) {
            qCWarning(lcTags, "cover of \"%s\" left out: %s; %s", qPrintable(path),
                      image.isNull() ? "it is too big for a WMA file and does not decode"
                                     : "no JPEG of it fits the 64 KB a WMA file holds for a "
                                       "cover, at any size",
                      tag->contains(kPictureName) ? "the file keeps the picture it had"
                                                  : "the file has no cover");
            return false;
        }
        // The bytes are now JPEG, so the MIME type set below must say so.
        cover.format = MTETagText::CoverPicture::Format::Jpeg;
    }
    // Checked after the shrink step, so this logs covers that coverPictureOfValue itself left out.
    if (cover.isLeftOut()) {
        MTETagText::logLeftOutCover(cover, path, tag->contains(kPictureName));
        return false;
    }
    // The type comes from the handler, as readCover recorded it. setAttribute replaces every
    // earlier picture attribute with this single one.
    TagLib::ASF::Picture picture;
    picture.setType(TagLib::ASF::Picture::Type(pictureType));
    picture.setMimeType(cover.mimeType());
    picture.setPicture(cover.bytes);
    tag->setAttribute(kPictureName, TagLib::ASF::Attribute(picture));
    return true;
}

// Removes each attribute whose name the predicate accepts, from the names MTETagText::namesWhere
// picks out of the current map.
template <class Unwanted> void removeAttributesWhere(TagLib::ASF::Tag* tag, Unwanted unwanted) {
    for (const TagLib::String& name : MTETagText::namesWhere(tag->attributeListMap(), unwanted))
        tag->removeItem(name);
}

// Several values become repeated attributes; a content description field holds one text,
// and a text too long for it goes whole into the attribute of the field's name.
void writeField(TagLib::ASF::Tag* tag, const QString& asfName, const QVariant& value,
                const QString& path) {
    const Description field = descriptionOf(asfName);
    const QString text = MTETagText::textOf(value);
    if (field != Description::None) {
        // ffmpeg's copy keeps the field in an attribute of its name too, which readers show
        // in place of the content description.
        removeAttributesWhere(tag, [&asfName](const QString& name) {
            return name.compare(asfName, Qt::CaseInsensitive) == 0;
        });
    }
    // Any attribute copy is already gone, so a short text lives only in the content description.
    if (field != Description::None && text.size() <= MTEAsfTags::kMaxTextLength) {
        setDescriptionText(tag, field, MTETagText::toTagString(text));
        return;
    }
    // The description slot is emptied and the whole text is written as the attribute below, so
    // readField later finds it only there.
    if (field != Description::None) {
        setDescriptionText(tag, field, TagLib::String());
        qCInfo(lcTags,
               "\"%s\" of \"%s\" is %lld characters long, more than a WMA content description "
               "holds: written whole as an attribute",
               qPrintable(asfName), qPrintable(path), static_cast<long long>(text.size()));
    }
    const TagLib::String name = MTETagText::toTagString(asfName);
    TagLib::ASF::AttributeList attributes;
    for (const QString& text : MTETagText::valuesOf(value))
        attributes.append(TagLib::ASF::Attribute(MTETagText::toTagString(text)));
    // No values removes the attribute, so an empty value clears the field.
    if (attributes.isEmpty())
        tag->removeItem(name);
    else
        tag->setAttribute(name, attributes);
}

} // namespace

bool MTEAsfTags::read(MTEAudioFile& handler) {
    // Audio properties are read (Average accuracy) only to fill in the length.
    TagLib::ASF::File file(MTETagText::fileName(handler.strFilePath).constData(), true,
                           TagLib::AudioProperties::Average);
    if (!file.isValid() || !file.tag()) {
        qCWarning(lcTags, "not a readable WMA file: %s", qPrintable(handler.strFilePath));
        return false;
    }
    if (const auto* properties = file.audioProperties())
        handler.dAudioLength = properties->lengthInSeconds();
    const TagLib::ASF::Tag* tag = file.tag();
    // Repeated attributes are reordered before values are gathered, so each field's values keep
    // the order of the file.
    const TagLib::ASF::AttributeListMap attributes =
        attributesInFileOrder(tag, handler.strFilePath);
    const QHash<QString, QStringList> values = attributeValuesByName(attributes);
    // dicMap maps field keys to the names the handler stores under. The cover is skipped here
    // because readCover handles it.
    for (auto it = handler.dicMap.cbegin(); it != handler.dicMap.cend(); ++it) {
        const QStringList fieldValues = readField(tag, values, MTETagKeyMap::asfName(it.key()));
        if (!fieldValues.isEmpty() && it.key() != QLatin1String("AlbumImg"))
            handler.storeValues(it.value().toString(), fieldValues);
    }
    // Every spelling found in the file is offered with the joined values of its lower-cased group;
    // adoptOtherSpelling decides what to keep.
    for (const auto& [name, list] : attributes) {
        const QString attributeName = MTETagText::toQString(name);
        handler.adoptOtherSpelling(attributeName,
                                   MTETagText::joinedValues(values.value(attributeName.toLower())));
    }
    const QString disc = MTETagKeyMap::discField();
    // value(0) gives an empty string when the disc or its first total name is missing.
    // numberWithTotal combines the two, for example "2" and "3".
    handler.strDiscNumber = MTETagText::numberWithTotal(
        values.value(MTETagKeyMap::asfName(disc).toLower()).value(0),
        values.value(MTETagKeyMap::totalNames(disc).value(0).toLower()).value(0));
    const QString pictureKey = handler.keyOf(QStringLiteral("AlbumImg"));
    // The cover is stored only when the handler has a key for "AlbumImg".
    if (const QByteArray cover = readCover(tag, handler); !cover.isNull() && !pictureKey.isEmpty())
        handler.dicReadInfo.insert(pictureKey, cover);
    handler.eumID3Version = MTEID3VersionNone;
    handler.strTagVersion = MTEAudioFile::kAsfAttributesVersion;
    return true;
}

TagLib::ASF::AttributeListMap MTEAsfTags::attributesInFileOrder(const TagLib::ASF::Tag* tag,
                                                                const QString& path) {
    // A copy of the map, so the reordering does not touch the tag itself.
    TagLib::ASF::AttributeListMap attributes = tag->attributeListMap();
    QHash<QString, QStringList> described;
    bool headerRead = false;
    for (auto& [name, list] : attributes) {
        // A single value cannot be out of order. The header is parsed lazily, only when some name
        // repeats, and at most once.
        if (list.size() < 2)
            continue;
        if (!headerRead) {
            described = MTEAsfHeader::extendedContentTexts(path);
            headerRead = true;
        }
        putInFileOrder(list, described.value(MTETagText::toQString(name).toLower()));
    }
    return attributes;
}

MTETagWriteResult MTEAsfTags::write(const QString& path, const MTEAudioFile& handler) {
    // Properties are not read, since writing does not need them.
    TagLib::ASF::File file(MTETagText::fileName(path).constData(), false);
    TagLib::ASF::Tag* tag = file.isValid() ? file.tag() : nullptr;
    if (!tag) {
        qCWarning(lcTags, "not a writable WMA file: %s", qPrintable(path));
        return MTETagWriteResult::Failed;
    }
    // Stale spellings are removed before any field is written, so attributes written below are
    // never judged by isStaleSpelling.
    removeAttributesWhere(tag, [&](const QString& name) {
        QStringList texts;
        // Non-text attributes add empty strings to the texts judged.
        for (const TagLib::ASF::Attribute& attribute :
             tag->attribute(MTETagText::toTagString(name)))
            texts += attributeText(attribute);
        return handler.isStaleSpelling(name, texts);
    });
    bool coverWritten = true;
    for (auto it = handler.dicMap.cbegin(); it != handler.dicMap.cend(); ++it) {
        const QString key = it.value().toString();
        // Only fields present in dicReadInfo are written; all others keep what the file has.
        if (!handler.dicReadInfo.contains(key))
            continue;
        const QVariant value = handler.dicReadInfo.value(key);
        if (it.key() == QLatin1String("AlbumImg"))
            coverWritten = writeCover(tag, value, handler.iPictureType, path);
        else if (MTETagText::isTextValue(value))
            writeField(tag, MTETagKeyMap::asfName(it.key()), value, path);
    }
    if (handler.bRemovesEncoderEntries)
        removeAttributesWhere(tag, MTETagKeyMap::isStaleInNewEncode);
    MTETagProperties::write(tag, handler);
    // For example, "2/3" is written whole into the disc attribute. The separate total attribute is
    // removed so the total is not held twice.
    if (handler.strDiscNumber.contains(u'/')) { // the disc with its total, as it was read
        const QString disc = MTETagKeyMap::discField();
        tag->removeItem(MTETagText::toTagString(MTETagKeyMap::totalNames(disc).value(0)));
        tag->setAttribute(MTETagText::toTagString(MTETagKeyMap::asfName(disc)),
                          MTETagText::toTagString(handler.strDiscNumber));
    }
    const bool saved = file.save();
    if (!saved)
        qCWarning(lcTags, "failed to save the tags of %s", qPrintable(path));
    // A save can succeed while the result still records that the cover was left out.
    return tagWriteResultOf(saved, coverWritten);
}
