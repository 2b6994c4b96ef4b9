/*
 * Makes and inspects media files for tests by running the ffmpeg and ffprobe command-line
 * programs, and builds small byte payloads by hand. Every program call goes through runProgram,
 * which spawns the program and collects its output and exit code; runFfmpeg adds quiet, overwrite
 * and no-input flags and reports failures. makeSpeakerTones writes a file whose channels each
 * carry a pitch from speakerTonesHz. heardSpeakerTones decodes a file and finds which of those
 * pitches each channel holds, so a test can see where channels went. probe's JSON is read by
 * formatTags and firstAudioStream.
 */
#include "MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cerrno>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

namespace {

// Tones are listened for at 48 kHz. One is heard above a tenth of its own 0.1: a speaker
// folded into a channel with two others is still heard at about a third.
constexpr double kToneRate = 48000.0, kHeardAmplitude = 0.01;

// The pitch makeSpeakerTones gives each channel of the arrangement.
QList<double> speakerTonesHz(const QString& layout) {
    // Zero-initialised so the uninit below runs on a defined layout even when parsing fails; an
    // unparsable layout gives an empty list.
    AVChannelLayout channels{};
    QList<double> tones;
    if (av_channel_layout_from_string(&channels, layout.toUtf8().constData()) == 0) {
        for (int c = 0; c < channels.nb_channels; ++c) {
            // The low-frequency channel gets 60 Hz and the others get 220 Hz plus 110 Hz per
            // index, so they stay distinct. In "5.1", index 3 is low-frequency and gets 60 Hz,
            // while index 4 gets 660 Hz.
            tones << (av_channel_layout_channel_from_index(&channels, c) == AV_CHAN_LOW_FREQUENCY
                          ? 60.0
                          : 220.0 + 110.0 * c);
        }
    }
    av_channel_layout_uninit(&channels);
    return tones;
}

// Lays out a PNG chunk as a four-byte big-endian data length, the type, the data, then a four-byte
// CRC. The type must be four characters for these offsets to hold.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk = QByteArray(4, '\0') + type + data + QByteArray(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk.constData() + 4);
    // The CRC covers the type and data, starting after the length field: data.size() + 4 bytes, so
    // an empty IEND chunk checks 4 bytes.
    qToBigEndian(quint32(crc32(0, typeAndData, uInt(data.size() + 4))), chunk.end() - 4);
    return chunk;
}

// started stays false when the pipe or the spawn fails; output and exitCode are then left at their
// defaults.
struct ProgramRun {
    bool started = false;
    int exitCode = -1; // -1 when the program did not exit on its own
    QByteArray output;
};

// Runs a program with no input to its end and keeps what it wrote to its standard output
// (and standard error, when merged). Started with posix_spawn, not QProcess: in a
// thread-sanitizer build a thread that starts a process through Qt stops having its own
// locks seen, and fixtures are made on the thread that goes on to check threaded code.
ProgramRun runProgram(const QString& program, const QStringList& arguments, bool mergeErrors) {
    // argv points into the strings held by args, so args must outlive posix_spawnp. argv ends with
    // the null entry that exec needs.
    std::vector<std::string> args{QFile::encodeName(program).toStdString()};
    for (const QString& argument : arguments)
        args.push_back(QFile::encodeName(argument).toStdString());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    ProgramRun run;
    int pipeEnds[2];
    // O_CLOEXEC keeps the child from inheriting stray copies of either end; dup2 onto fds 1 and 2
    // gives the child descriptors without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the program can never wait for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (mergeErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    pid_t pid = 0;
    run.started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close here, or read below would never see end-of-file.
    close(pipeEnds[1]);
    if (run.started) {
        char buffer[4096];
        // Reads until end-of-file, retrying reads cut short by a signal and stopping on any other
        // error.
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                run.output.append(buffer, n);
            else if (errno != EINTR)
                break;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program killed by a signal reports -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeEnds[0]);
    return run;
}

} // namespace

bool MediaFixtures::runFfmpeg(const QStringList& arguments, QString* errorText) {
    // Errors are merged into the output so errorText receives ffmpeg's diagnostics.
    const ProgramRun run = runProgram(QStringLiteral("ffmpeg"),
                                      QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} +
                                          arguments,
                                      true);
    if (!run.started) {
        if (errorText)
            *errorText = QStringLiteral("ffmpeg did not start");
        return false;
    }
    const QString output = QString::fromUtf8(run.output);
    // errorText gets the output on success too, not only on failure.
    if (errorText)
        *errorText = output;
    const bool ok = run.exitCode == 0;
    if (!ok)
        std::fprintf(stderr, "ffmpeg %s failed: %s\n", qPrintable(arguments.join(u' ')),
                     qPrintable(output));
    return ok;
}

bool MediaFixtures::makeSine(const QString& path, double seconds, int sampleRate, int channels,
                             const QStringList& extraOutputArgs) {
    // The duration is written with three decimals, so lengths finer than a millisecond are
    // rounded.
    const QString source = QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                               .arg(sampleRate)
                               .arg(QString::number(seconds, 'f', 3));
    QStringList args{QStringLiteral("-f"),  QStringLiteral("lavfi"),  QStringLiteral("-i"), source,
                     QStringLiteral("-ac"), QString::number(channels)};
    args += extraOutputArgs;
    args += path;
    return runFfmpeg(args);
}

double MediaFixtures::decodedSeconds(const QString& path) {
    const QStringList args{"-v",    "error", "-i",   path,  "-map", "0:a:0", "-f",
                           "s16le", "-ar",   "8000", "-ac", "1",    "-"};
    // Decoding to mono 16-bit samples at 8000 Hz makes 16000 bytes a second; 32000 bytes gives 2.0
    // s. Empty output gives 0.
    return double(runProgram(QStringLiteral("ffmpeg"), args, false).output.size()) / 16000.0;
}

bool MediaFixtures::makeSpeakerTones(const QString& path, double seconds, int sampleRate,
                                     const QString& layout, double amplitude) {
    QStringList tones;
    for (const double hz : speakerTonesHz(layout))
        tones << QStringLiteral("%1*sin(2*PI*%2*t)").arg(amplitude).arg(hz);
    // QString::arg fills the lowest-numbered placeholder first, so these calls set %1 to the
    // layout, %2 to the rate, %3 to the duration and %4 to the '|'-joined per-channel expressions.
    const QString source = QStringLiteral("aevalsrc=exprs=%4:c=%1:s=%2:d=%3")
                               .arg(layout)
                               .arg(sampleRate)
                               .arg(QString::number(seconds, 'f', 3))
                               .arg(tones.join(u'|'));
    return runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source, path});
}

QList<QList<int>> MediaFixtures::heardSpeakerTones(const QString& path, const QString& sourceLayout,
                                                   double* peak) {
    // The channel count comes from ffprobe; a failed probe gives 0, and the result is then empty.
    const int channels = firstAudioStream(probe(path)).value(QStringLiteral("channels")).toInt();
    const ProgramRun run = runProgram(QStringLiteral("ffmpeg"),
                                      QStringList{"-v", "error", "-i", path, "-f", "f32le", "-ar",
                                                  QString::number(int(kToneRate)), "-"},
                                      false);
    const auto* samples = reinterpret_cast<const float*>(run.output.constData());
    // The samples are interleaved floats, so frames is the byte count divided by 4 and by the
    // channel count.
    const qsizetype frames = channels ? run.output.size() / qsizetype(sizeof(float)) / channels : 0;
    const QList<double> tones = speakerTonesHz(sourceLayout);
    // A failed decode yields an empty list.
    QList<QList<int>> heard(run.exitCode == 0 ? channels : 0);
    // peak is only raised, never reset, so the caller chooses its starting value.
    for (qsizetype i = 0; peak && i < frames * channels; ++i)
        *peak = std::max(*peak, double(std::abs(samples[i])));
    // The codecs' start-up and end are left out.
    for (int c = 0; c < heard.size(); ++c) {
        for (int s = 0; s < tones.size(); ++s) {
            std::complex<double> sum;
            // Uses the frames from 20% to 90%; with 48000 frames that is 9600 up to 43200.
            for (qsizetype i = frames / 5; i < frames * 9 / 10; ++i)
                sum += double(samples[i * channels + c]) *
                       std::polar(1.0, 2.0 * M_PI * tones.at(s) * double(i) / kToneRate);
            // Correlating with a complex tone at one pitch gives a single-bin Fourier sum; twice
            // its size over the window length estimates that sine's amplitude. A 0.1 tone gives
            // about 0.1, which counts as heard. The index s is recorded, which is the source
            // channel's index.
            if (2.0 * std::abs(sum) / double(frames * 9 / 10 - frames / 5) > kHeardAmplitude)
                heard[c] << s;
        }
    }
    return heard;
}

QJsonObject MediaFixtures::probe(const QString& path) {
    const ProgramRun run = runProgram(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
         QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path},
        false);
    // Output that fails to parse gives an empty object.
    return QJsonDocument::fromJson(run.output).object();
}

QJsonObject MediaFixtures::formatTags(const QJsonObject& probe) {
    return probe.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("tags"))
        .toObject();
}

// Returns the first stream whose codec_type is "audio", or an empty object if none is.
QJsonObject MediaFixtures::firstAudioStream(const QJsonObject& probe) {
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() ==
            QLatin1String("audio"))
            return stream.toObject();
    }
    return {};
}

bool MediaFixtures::writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written.
    return file.write(bytes) == bytes.size();
}

QByteArray MediaFixtures::randomBytes(int count, quint32 seed) {
    // The same seed always gives the same bytes.
    QRandomGenerator generator(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

QByteArray MediaFixtures::plainPng(quint32 width, quint32 height) {
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    // The remaining header bytes stay zero: colour type grey, default compression and filter, no
    // interlacing.
    header[8] = 1; // one bit of grey a pixel
    // Each row: filter type 0, then black pixels. qCompress puts the length before zlib's data.
    const QByteArray rows(qsizetype((width + 7) / 8 + 1) * height, '\0');
    return QByteArray("\x89PNG\r\n\x1A\n") + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}
