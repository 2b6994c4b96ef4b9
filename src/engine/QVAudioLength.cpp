#include "engine/QVAudioLength.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

FormatContext openWithStreamInfo(const QString& path) {
    // The "file:" prefix keeps a colon in the name from being read as a protocol.
    const QByteArray url =
        QByteArrayLiteral("file:") + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, url.constData(), nullptr, nullptr) < 0)
        return nullptr;
    FormatContext context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return nullptr;
    return context;
}

// In the stream's time base: the packets' lengths added up. Where a demuxer leaves some
// lengths unset, the span of the timestamps where that is longer; never where every packet
// has its length, as timestamps may jump (recordings joined one after another).
double countedTicks(AVFormatContext* context, int index) {
    const Packet packet(av_packet_alloc());
    if (!packet)
        return 0.0;
    double total = 0.0;
    bool everyLengthKnown = true;
    double first = INFINITY;
    double end = -INFINITY;
    while (av_read_frame(context, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            const double length = double(std::max<int64_t>(packet->duration, 0));
            total += length;
            everyLengthKnown = everyLengthKnown && length > 0.0;
            if (packet->pts != AV_NOPTS_VALUE) {
                first = std::min(first, double(packet->pts));
                end = std::max(end, double(packet->pts) + length);
            }
        }
        av_packet_unref(packet.get());
    }
    return everyLengthKnown ? total : std::max(total, end - first);
}

bool holdsVideo(const AVFormatContext* context) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return true;
    }
    return false;
}

// The file with the index of its main audio stream; no file where it holds no audio.
std::pair<FormatContext, int> openMainAudio(const QString& path) {
    FormatContext context = openWithStreamInfo(path);
    const int index =
        context ? av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    if (index < 0)
        return {nullptr, -1};
    return {std::move(context), index};
}

std::optional<double> finiteSeconds(double seconds) {
    if (!std::isfinite(seconds))
        return std::nullopt;
    return std::max(seconds, 0.0);
}

} // namespace

std::optional<double> QVAudioLength::heldSecondsIn(const QString& path) {
    const auto [context, index] = openMainAudio(path);
    if (!context)
        return std::nullopt;
    return finiteSeconds(countedTicks(context.get(), index) *
                         av_q2d(context->streams[index]->time_base));
}

std::optional<double> QVAudioLength::statedSecondsIn(const QString& path) {
    const auto [context, index] = openMainAudio(path);
    if (!context || context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::nullopt;
    const AVStream* stream = context->streams[index];
    if (stream->duration > 0)
        return finiteSeconds(double(stream->duration) * av_q2d(stream->time_base));
    if (context->duration > 0 && !holdsVideo(context.get()))
        return finiteSeconds(double(context->duration) / AV_TIME_BASE);
    return std::nullopt;
}
