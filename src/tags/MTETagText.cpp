/*
 * Converts text between TagLib and Qt, prepares cover values for writing and treats variant values
 * as tag text. A cover given as bytes is decoded within the cover budget and re-encoded as JPEG.
 * If that fails, a JPEG or PNG keeps its own bytes, with the size and depth its header gives, and
 * any other input is left out with a reason that logLeftOutCover reports. coverBytes lets only
 * images that decode into the shared cover cache. The text helpers join several values with "; "
 * and compare them part by part on ';'.
 */
#include "tags/MTETagText.h"

#include "tags/MTECoverCache.h"
#include "tags/MTECoverDecoder.h"
#include "tags/MTETagKeyMap.h"
#include "util/GlobalFun.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcTags, "quaverly.tags", QtInfoMsg)

QString MTETagText::toQString(const TagLib::String& text) {
    // to8Bit(true) gives UTF-8, which fromStdString reads back, so non-Latin text survives the
    // round trip.
    return QString::fromStdString(text.to8Bit(true));
}

TagLib::String MTETagText::toTagString(const QString& text) {
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QByteArray MTETagText::fileName(const QString& path) {
    return QFile::encodeName(path);
}

QImage MTETagText::imageOfValue(const QVariant& value) {
    // A QImage passes as it is and bytes go through MTECoverDecoder. Any other type yields a null
    // image, which jpegBytesOfImage turns into empty bytes.
    if (value.metaType().id() == QMetaType::QImage)
        return value.value<QImage>();
    if (value.metaType().id() == QMetaType::QByteArray)
        return MTECoverDecoder::decodeBytes(value.toByteArray()).image;
    return {};
}

bool MTETagText::isNoPictureMarker(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

TagLib::ByteVector MTETagText::jpegBytesOfValue(const QVariant& value) {
    return jpegBytesOfImage(imageOfValue(value));
}

TagLib::ByteVector MTETagText::jpegBytesOfImage(const QImage& image) {
    // Empty bytes here are how reencodedPicture learns that the image could not be used.
    if (image.isNull())
        return {};
    const QByteArray jpeg = GlobalFun::imageDataRepresentationOfType(image, QStringLiteral("jpeg"));
    return TagLib::ByteVector(jpeg.constData(), static_cast<unsigned int>(jpeg.size()));
}

namespace {

using CoverPicture = MTETagText::CoverPicture;

// Only these two leading signatures are recognised; anything else gives Format::None.
CoverPicture::Format formatOfSignature(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return CoverPicture::Format::Jpeg;
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1A\n")))
        return CoverPicture::Format::Png;
    return CoverPicture::Format::None;
}

CoverPicture reencodedPicture(const QImage& image) {
    CoverPicture picture;
    picture.bytes = MTETagText::jpegBytesOfImage(image);
    if (picture.bytes.isEmpty())
        return picture;
    // The reencoded flag stops coverPictureOfValue from logging that original bytes were written.
    picture.format = CoverPicture::Format::Jpeg;
    picture.reencoded = true;
    picture.size = image.size();
    picture.depth = 24;
    return picture;
}

// The picture's own bytes, with the size and depth its header gives; left out unless it is
// a JPEG or PNG.
CoverPicture originalPicture(const QByteArray& bytes) {
    CoverPicture picture;
    picture.format = formatOfSignature(bytes);
    if (picture.isLeftOut())
        return picture;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // If the header cannot be read, size and depth keep their defaults, but the bytes are still
    // kept.
    if (reader.size().isValid())
        picture.size = reader.size();
    const QImage::Format format = reader.imageFormat();
    // The depth comes from the pixel format, so Format_RGB32, for example, gives 32.
    if (format != QImage::Format_Invalid)
        picture.depth = int(QImage::toPixelFormat(format).bitsPerPixel());
    picture.bytes = TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
    return picture;
}

// Re-encoded when the bytes decode within the cover budget, else as they are.
CoverPicture pictureOfBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const MTECoverDecoder::Result decoded = MTECoverDecoder::decode(reader);
    // This is tried first; only when re-encoding yields no bytes is the original JPEG or PNG used.
    CoverPicture picture = reencodedPicture(decoded.image);
    if (!picture.isLeftOut())
        return picture;
    picture = originalPicture(bytes);
    // The reason names the decoder's error when decoding failed; otherwise the image decoded but
    // the JPEG encoding came back empty.
    picture.reason =
        decoded.image.isNull() ? decoded.error : QStringLiteral("it could not be encoded as JPEG");
    return picture;
}

} // namespace

MTETagText::CoverPicture MTETagText::coverPictureOfValue(const QVariant& value,
                                                         const QString& path) {
    CoverPicture picture;
    if (value.metaType().id() == QMetaType::QByteArray) {
        picture = pictureOfBytes(value.toByteArray());
    } else if (value.metaType().id() == QMetaType::QImage && !value.value<QImage>().isNull()) {
        picture = reencodedPicture(value.value<QImage>());
        if (picture.isLeftOut())
            picture.reason = QStringLiteral("it could not be encoded as JPEG");
    } else {
        picture.reason = QStringLiteral("it is no picture");
    }
    // Only pictures kept as their original bytes are logged here; left-out ones are reported by
    // logLeftOutCover.
    if (!picture.isLeftOut() && !picture.reencoded)
        qCInfo(lcTags,
               "cover of \"%s\" written as its original %s bytes, not re-encoded as JPEG: %s",
               qPrintable(path), picture.format == CoverPicture::Format::Png ? "PNG" : "JPEG",
               qPrintable(picture.reason));
    return picture;
}

void MTETagText::logLeftOutCover(const CoverPicture& cover, const QString& path,
                                 bool fileKeepsPicture) {
    qCWarning(lcTags,
              "cover of \"%s\" left out: %s, and only a JPEG or PNG picture can be written as it "
              "is; %s",
              qPrintable(path), qPrintable(cover.reason),
              fileKeepsPicture ? "the file keeps the picture it had" : "the file has no cover");
}

QByteArray MTETagText::coverBytes(const TagLib::ByteVector& bytes) {
    // Empty input, or input larger than int's maximum, gives an empty array instead of being
    // copied.
    if (bytes.isEmpty() || bytes.size() > unsigned(std::numeric_limits<int>::max()))
        return {};
    return coverBytes(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QByteArray MTETagText::coverBytes(const QByteArray& bytes) {
    if (bytes.isEmpty() || !isDecodableImage(bytes))
        return {};
    // Only bytes that pass isDecodableImage reach the shared cache; anything else returns empty.
    return MTECoverCache::sharedCover(bytes);
}

bool MTETagText::isDecodableImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    // When the handler cannot give a size without decoding, one full decode decides and its image
    // is thrown away.
    if (!reader.supportsOption(QImageIOHandler::Size))
        return !MTECoverDecoder::decode(reader).image.isNull(); // decode once, keep nothing
    const QSize size = reader.size();
    // A size read from the header decides without decoding, so a 0x0 header counts as not
    // decodable.
    return size.isValid() && !size.isEmpty();
}

QStringList MTETagText::encoderEntryNames() {
    return MTETagKeyMap::namesLeftOutOfEveryCopy();
}

bool MTETagText::isTextValue(const QVariant& value) {
    switch (value.metaType().id()) {
    // UnknownType (an invalid variant) counts as text, but its empty toString makes hasText false.
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool MTETagText::hasText(const QVariant& value) {
    return isTextValue(value) && !textOf(value).isEmpty();
}

QStringList MTETagText::valuesOf(const QVariant& value) {
    // A string list is returned as it is, even with empty items. Any other value gives one item,
    // or none when its text is empty.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    const QString text = value.toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

QString MTETagText::textOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QStringList)
        return joinedValues(value.toStringList());
    return value.toString();
}

QString MTETagText::numberWithTotal(const QString& number, const QString& total) {
    const QString trimmed = number.trimmed();
    // For example, "3" with total "12" gives "3/12". "3/12", an empty number, or a total of "0" or
    // "x" return the number untouched, untrimmed.
    if (trimmed.isEmpty() || trimmed.contains(u'/') || total.trimmed().toInt() <= 0)
        return number;
    return trimmed + u'/' + total.trimmed();
}

QString MTETagText::joinedValues(const QStringList& values) {
    return values.join(QStringLiteral("; "));
}

// Every ';' part of every entry value must be among the trimmed parts of the field values. For
// example, field {"A; B"} holds entry {"B;A"} but not {"C"}, and an empty entry list gives false.
bool MTETagText::holdsOnly(const QStringList& fieldValues, const QStringList& entryValues) {
    QSet<QString> held;
    for (const QString& value : fieldValues) {
        for (const QString& part : value.split(u';'))
            held.insert(part.trimmed());
    }
    return !entryValues.isEmpty() &&
           std::all_of(entryValues.begin(), entryValues.end(), [&held](const QString& value) {
               const QStringList parts = value.split(u';');
               return std::all_of(parts.begin(), parts.end(), [&held](const QString& part) {
                   return held.contains(part.trimmed());
               });
           });
}

QStringList MTETagText::toQStringList(const TagLib::StringList& values) {
    QStringList list;
    for (const TagLib::String& value : values)
        list += toQString(value);
    return list;
}

TagLib::StringList MTETagText::toTagStringList(const QStringList& values) {
    TagLib::StringList list;
    for (const QString& value : values)
        list.append(toTagString(value));
    return list;
}
