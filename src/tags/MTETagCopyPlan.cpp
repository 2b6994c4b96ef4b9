/*
 * Builds, for one source and output path, a plan of what ffmpeg's metadata copy will give the
 * output, and so what the tag copy must write itself. of() picks the container and writer, takes
 * the source's tags as libavformat reads them, and then makes two passes over those tags: the
 * first decides whether the copy is rebuilt, and the second collects the values the copy keeps.
 * The query methods only read these fields, so they are meaningful once of() has filled them.
 */
#include "tags/MTETagCopyPlan.h"

#include "tags/MTEAsfTags.h"
#include "tags/MTEAudioCreator.h"
#include "tags/MTEAudioFile.h"
#include "tags/MTETagKeyMap.h"
#include "tags/MTETagProperties.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The suffix is compared without case, so "song.CAF" counts; a path with no suffix gives false.
bool isCaf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("caf"), Qt::CaseInsensitive) == 0;
}

// The muxers that keep any key of ffmpeg's copy: ID3v2 (MP3, the ID3 chunk of AIFF), Vorbis
// comments, ASF attributes and CAF's information strings.
bool muxerKeepsAnyKey(MTEContainer output, bool caf) {
    switch (output) {
    case MTEContainer::Mp3:
    case MTEContainer::Flac:
    case MTEContainer::OggVorbis:
    case MTEContainer::OggOpus:
    case MTEContainer::Asf:
    case MTEContainer::Aiff:
        return true;
    // A None container keeps any key only when the caller found the path to be CAF.
    case MTEContainer::None:
        return caf;
    default:
        return false;
    }
}

// What libavformat read from the source when the row was loaded, else a read of it now.
MTEFfmpegMetadata::Entries ffmpegTagsOf(const MTEAudioFile* source) {
    if (!source)
        return {};
    // Entries read when the row was loaded are reused rather than reading the file again.
    if (source->ffmpegEntries)
        return *source->ffmpegEntries;
    MTEFfmpegMetadata metadata;
    metadata.read(source->strFilePath);
    return metadata.entries;
}

} // namespace

MTETagCopyPlan MTETagCopyPlan::of(const MTEAudioFile* source, const QString& outputPath) {
    MTETagCopyPlan plan;
    plan.output = MTEAudioCreator::containerOfPath(outputPath);
    // CAF is tested only when no container was recognised. Such a path gets Options, while any
    // other unrecognised path keeps Writer None.
    const bool caf = plan.output == MTEContainer::None && isCaf(outputPath);
    if (plan.output != MTEContainer::None)
        plan.writer = Writer::TagLib;
    else if (caf)
        plan.writer = Writer::Options;
    plan.aiffId3Chunk = plan.output == MTEContainer::Aiff;
    if (plan.output == MTEContainer::Asf)
        plan.ffmpegMaxTextLength = MTEAsfTags::kMaxTextLength;
    plan._muxerKeepsAnyKey = muxerKeepsAnyKey(plan.output, caf);
    plan.sourceTags = ffmpegTagsOf(source);
    // This pass must finish before the next one, because a single '=' key with a value that is
    // kept out changes what every other '=' key contributes there.
    for (const auto& [key, value] : std::as_const(plan.sourceTags)) {
        if (key.contains(u'=') && plan.keepsOutOfFfmpegCopy(value))
            plan.rebuildsFfmpegCopy = true;
    }
    for (const auto& [key, value] : std::as_const(plan.sourceTags)) {
        // A rebuilt copy cannot name '=' keys again, so their values never count as copied.
        const bool lostInRebuild = plan.rebuildsFfmpegCopy && key.contains(u'=');
        if (!lostInRebuild && !plan.keepsOutOfFfmpegCopy(value))
            plan._copiedValues.insert(value);
    }
    return plan;
}

bool MTETagCopyPlan::keepsOutOfFfmpegCopy(const QString& value) const {
    // With the limit at 0, as for every output but ASF, no value is kept out.
    return ffmpegMaxTextLength > 0 && value.size() > ffmpegMaxTextLength;
}

bool MTETagCopyPlan::holdsId3() const {
    return holdsId3Tag(output);
}

bool MTETagCopyPlan::keepsPrivateFrames() const {
    return holdsId3() && output != MTEContainer::Wav;
}

bool MTETagCopyPlan::dropsFromFfmpegCopy(const QString& key) const {
    const bool ffmpegWritesId3 = output == MTEContainer::Mp3 || output == MTEContainer::Aiff;
    // A binary entry is kept only where ffmpeg writes the ID3 tag itself, which is MP3 and AIFF.
    return MTETagKeyMap::isStaleInNewEncode(key) &&
           !(ffmpegWritesId3 && MTETagKeyMap::isBinaryEntry(key));
}

bool MTETagCopyPlan::ffmpegKeepsWhole(const MTECarriedField& field) const {
    // A field with two or more values never counts as whole. An empty list passes all_of, so a
    // field without values counts as whole whenever the muxer keeps any key.
    return _muxerKeepsAnyKey && field.values.size() < 2 &&
           std::all_of(field.values.begin(), field.values.end(),
                       [this](const QString& value) { return _copiedValues.contains(value); });
}
