// End to end with the real ffmpeg program.
#include "ConvertOperationTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include "engine/FFMpegLauncher.h"
#include "engine/LSMediaDecoder.h"
#include "tags/MTEAudioCreator.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace {

// One conversion target: the format name and the extension and encoder the row asks for, the rate,
// bitrate and channel count set on the row's output, and what must come back, namely the codec
// ffprobe reports and the extension of the finished file.
struct Target {
    const char* type;
    const char* ext;
    const char* encoder;
    double sampleRate;
    double bitrate;
    int channels;
    const char* probedCodec;
    const char* finalExt;
    double trimStart = 0.0; // of the 4 s source, trimmed to its end
};

// Ringtone asks for m4r with the aac encoder and must still end as a .m4r file. WAV is the only
// trimmed target: a 2.5 s start leaves 4 − 2.5 = 1.5 s, which the duration check expects within
// 0.2 s.
const Target kTargets[] = {
    {"MP3", "mp3", "libmp3lame", 22050, 64, 1, "mp3", "mp3"},
    {"AAC", "m4a", "aac", 48000, 128, 2, "aac", "m4a"},
    {"FLAC", "flac", "flac", 44100, 0, 1, "flac", "flac"},
    {"Ringtone", "m4r", "aac", 44100, 128, 2, "aac", "m4r"},
    {"WAV", "wav", "pcm_s16le", 22050, 0, 1, "pcm_s16le", "wav", 2.5},
};

// Builds a row for the 4 s source through makeRow, then overwrites its output values with the
// target's own.
std::shared_ptr<QVMusicInfo> rowFor(const QString& source, const Target& t) {
    auto row = makeRow(source, QString::fromLatin1(t.ext), QString::fromLatin1(t.encoder), 4.0,
                       QString::fromLatin1(t.type));
    row->mediaInfo->dAOSamplerate = t.sampleRate;
    row->mediaInfo->dAOBitrate = t.bitrate;
    row->mediaInfo->iAOChanels = t.channels;
    row->mediaInfo->dTrimStart = t.trimStart;
    // The trim start is taken off the length so the trim still ends at the source's end. For WAV,
    // a length of 4 becomes 1.5 once the start is 2.5.
    row->mediaInfo->dTrimLength -= t.trimStart;
    // A non-ASCII title, so the check after the run shows the tag survives each container's
    // encoding of text.
    row->dicToMetadata.insert(QStringLiteral("TIT2"), QStringLiteral("Grüße"));
    return row;
}

// An empty path counts as no ffmpeg program, and every test skips on it.
bool haveFfmpeg() {
    return !FFMpegLauncher::ffmpegPath().isEmpty();
}

// Made on a thread of its own: Qt starts children with vfork(), after which a
// thread-sanitizer build no longer sees the starting thread's own locks, and the main
// thread must stay reliable for the checks that follow.
QString makeSource(const QString& folder, const QString& name, const QStringList& args = {},
                   double seconds = 4.0) {
    const QString path = folder + u'/' + name;
    bool made = false;
    std::thread maker([&] {
        // The file: prefix makes ffmpeg take the whole string as a file name, so names such as
        // "proto:col.wav" are not read as a protocol.
        made = MediaFixtures::makeSine(QStringLiteral("file:") + path, seconds, 44100, 2, args);
    });
    maker.join();
    // An empty string reports failure; callers assert on it before using the path.
    return made ? path : QString();
}

// AAC cut after a share of its data: the rest of its sample table points past the file's end.
QString makeCutM4a(const QString& folder, const QString& name, double share) {
    // With +faststart ffmpeg puts the moov header ahead of the mdat data, so cutting the tail
    // keeps the header and its sample table whole.
    const QString path =
        makeSource(folder, name, {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    const QByteArray bytes = readFile(path);
    // Offset just past the four letters "mdat". A share of 0.0 keeps the bytes up to there and
    // none of the audio data.
    const qsizetype data = bytes.indexOf("mdat") + 4;
    // Keeps a share of the bytes after mdat. For a 100000-byte file with mdat at 2000: data is
    // 2004, and 0.125 keeps 2004 + 12249 = 14253 bytes.
    const QByteArray kept = bytes.left(data + qsizetype(double(bytes.size() - data) * share));
    return MediaFixtures::writeBytes(path, kept) ? path : QString();
}

// 12 s, with a big-endian count written after a marker, cut to a share of its bytes.
QString damaged(const QString& folder, const QString& name, double share, const QStringList& args,
                const char* marker = "", int at = 0, quint32 count = 0) {
    const QString path = makeSource(folder, name, args, 12.0);
    QByteArray bytes = readFile(path);
    // Only when a marker is given: the count is written as four big-endian bytes, starting `at`
    // bytes after the marker's first byte.
    if (*marker)
        qToBigEndian(count, bytes.data() + bytes.indexOf(marker) + at);
    // Keeps the first share of the whole file: 1 keeps it all, 0.3 keeps 30% of the 12 s file. The
    // path is returned whatever writeBytes reports.
    MediaFixtures::writeBytes(path, bytes.left(qsizetype(double(bytes.size()) * share)));
    return path;
}

} // namespace

// All five targets run from one queue on the same source, and each is then checked on its own.
TEST(ConvertOperationFfmpeg, ConvertsIntoEachFormat) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    // On, so the row's title is written into each output; the title check depends on it.
    gShouldCopyMetadata.store(true);
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("real"));
    const QString source = makeSource(folder, QStringLiteral("sine.wav"));
    ASSERT_FALSE(source.isEmpty());
    // Kept so the end of the test can show the conversions left the source byte for byte
    // unchanged.
    const QByteArray sourceBytes = readFile(source);

    OperationQueue queue;
    std::vector<std::shared_ptr<QVMusicInfo>> rows;
    std::vector<std::shared_ptr<ConvertOperation>> ops;
    // The delegates sit behind unique_ptr, so the raw pointers given to setDelegate stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<RecordingDelegate>> delegates;
    for (const Target& t : kTargets) {
        rows.push_back(rowFor(source, t));
        ops.push_back(ConvertOperation::initWithMedia(rows.back()));
        delegates.push_back(std::make_unique<RecordingDelegate>());
        ops.back()->setDelegate(delegates.back().get());
        ops.back()->setClock(steppingClock());
        // Each target gets its own folder. strOutFilePath is set to a folder here, and after the
        // run it returns the written file, whose name is checked.
        ops.back()->setStrOutFilePath(TestEnvironment::makeTempFolder(QString::fromLatin1(t.type)));
        queue.addOperation(ops.back());
    }
    ASSERT_TRUE(drain(queue));

    for (size_t i = 0; i < ops.size(); ++i) {
        const Target& t = kTargets[i];
        SCOPED_TRACE(t.type);
        EXPECT_EQ(rows[i]->mediaInfo->eumCvtState.load(), LSConvertStateSucceeded);
        const QString output = ops[i]->strOutFilePath();
        EXPECT_EQ(QFileInfo(output).fileName(),
                  QStringLiteral("sine.") + QLatin1String(t.finalExt));
        const QJsonObject probe = MediaFixtures::probe(output);
        const QJsonObject audio = MediaFixtures::firstAudioStream(probe);
        EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(),
                  QLatin1String(t.probedCodec));
        // ffprobe gives the sample rate as a string, so it is converted before the comparison.
        EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString().toDouble(), t.sampleRate);
        EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), t.channels);
        const double duration = probe.value(QStringLiteral("format"))
                                    .toObject()
                                    .value(QStringLiteral("duration"))
                                    .toString()
                                    .toDouble();
        EXPECT_NEAR(duration, 4.0 - t.trimStart, 0.2);
        const QJsonObject tags = probe.value(QStringLiteral("format"))
                                     .toObject()
                                     .value(QStringLiteral("tags"))
                                     .toObject();
        // Vorbis comments keep their own spelling of the key ("TITLE").
        QString title;
        // The key is matched without regard to case, since the containers spell it differently.
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
                title = it.value().toString();
        EXPECT_EQ(title, QStringLiteral("Grüße"));
        const RecordingDelegate& d = *delegates[i];
        EXPECT_EQ(d.count(RecordingDelegate::Start), 1);
        EXPECT_EQ(d.count(RecordingDelegate::Finish), 1);
        EXPECT_TRUE(d.allOnMainThread);
        EXPECT_DOUBLE_EQ(rows[i]->dConvertProgress.load(), 100.0);
        // Each progress report must be strictly larger than the one before it.
        for (size_t k = 1; k < d.progress.size(); ++k)
            EXPECT_GT(d.progress[k], d.progress[k - 1]);
    }
    EXPECT_EQ(readFile(source), sourceBytes);
    // The source folder must still hold only the source, so no temporary file was left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("sine.wav")});
}

// ffmpeg copies the source's tags whether the row's are copied or not. A value longer than a
// WMA file holds stays out of that copy, or the header no longer reads; the tag copy writes it
// whole.
TEST(ConvertOperationFfmpeg, AValueTooLongForAWmaFileLeavesTheFileReadable) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("longwma"));
    const QString source = folder + QStringLiteral("/long.mp3");
    // 40000 characters, written into the source's comment tag.
    const QString comment(40000, u'c');
    bool made = false;
    // Made on a thread of its own for the same reason as in makeSource.
    std::thread([&] {
        made = MediaFixtures::makeSine(source, 2.0, 44100, 2,
                                       {QStringLiteral("-metadata"), QStringLiteral("title=Kept"),
                                        QStringLiteral("-metadata"),
                                        QStringLiteral("comment=") + comment});
    }).join();
    ASSERT_TRUE(made);
    // Its destructor turns the flag back on at any exit from the test, including the early return
    // of a failed ASSERT.
    struct RestoredCopyFlag {
        ~RestoredCopyFlag() { gShouldCopyMetadata.store(true); }
    } restored;
    // The same source runs once with the row's tags copied and once without.
    for (const bool copyTags : {true, false}) {
        SCOPED_TRACE(copyTags ? "tags copied" : "tags not copied");
        gShouldCopyMetadata.store(copyTags);
        auto row = makeRow(source, QStringLiteral("wma"), QStringLiteral("wmav2"), 2.0,
                           QStringLiteral("WMA"));
        row->metHandler =
            MTEAudioCreator::sharedMTEAudioCreator().creatFileWithPathShouldDump(source, true);
        // The row's tags are the ones read from the source, long comment included.
        row->dicToMetadata = row->metHandler->dicReadInfo;
        auto op = ConvertOperation::initWithMedia(row);
        op->setStrOutFilePath(TestEnvironment::makeTempFolder(QStringLiteral("longwmaout")));
        RecordingDelegate delegate;
        ASSERT_TRUE(runJob(op, delegate));
        EXPECT_EQ(row->mediaInfo->eumCvtState.load(), LSConvertStateSucceeded);
        const auto output = MTEAudioCreator::sharedMTEAudioCreator().creatFileWithPathShouldDump(
            op->strOutFilePath(), true);
        // The short title arrives either way. The long comment arrives only when the tags are
        // copied, and is empty otherwise.
        EXPECT_EQ(output->getValueForKey(QStringLiteral("Title")).toString(),
                  QStringLiteral("Kept"));
        EXPECT_EQ(output->getValueForKey(QStringLiteral("Comment")).toString(),
                  copyTags ? comment : QString());
    }
}

// The output holds all plain ffmpeg reads of the source, whatever its header says, or the row
// fails, leaving nothing: no audio (ffmpeg's status is 0), too little, audio a tag write cut.
TEST(ConvertOperationFfmpeg, OutputsHoldWhatPlainFfmpegReads) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("badenc"));
    const QString source = makeSource(folder, QStringLiteral("sine.wav"));
    const QString noData = makeCutM4a(folder, QStringLiteral("no data.m4a"), 0.0);
    ASSERT_FALSE(source.isEmpty() || noData.isEmpty());
    // Each case gives the source, the extension and encoder the row asks for, text the log must
    // hold, whether the row succeeds, and the size the replaced tag write cuts the output to (0
    // leaves the tag write as it is).
    const std::tuple<QString, const char*, const char*, const char*, bool, qint64> cases[] = {
        {source, "mp3", "no-such-encoder", "ended with status", false, 0},
        {noData, "wav", "pcm_s16le", "holds none", false, 0},
        {noData, "ac3", "ac3", "holds none", false, 0},
        {makeCutM4a(folder, "an eighth.m4a", 0.125), "flac", "flac", "holds only 0.5 s", false, 0},
        {damaged(folder, "jump.ts", 1, {"-af", "asetpts=PTS+gte(T\\,4)*3600/TB"}), "mp3",
         "libmp3lame", "of the 3612.0 s its header states", true, 0},
        {damaged(folder, "placeholder.aiff", 1, {}, "COMM", 10, 0x7fffffff), "flac", "flac",
         "of the 48695.8 s", true, 0},
        {damaged(folder, "cut.mp3", 0.3, {}), "flac", "flac", "of the 12.0 s", true, 0},
        {source, "flac", "flac", "the output lost its audio while its tags", false, 40000},
        {source, "mp3", "libmp3lame", "lost its audio while its tags", false, 30}};
    for (const auto& [path, ext, encoder, logged, succeeds, bytesTagWriteLeaves] : cases) {
        SCOPED_TRACE(logged);
        const LogCapture log;
        auto row = makeRow(path, QLatin1String(ext), QLatin1String(encoder));
        // Probing first puts what the header claims into the row, as a run does before converting.
        LSMediaDecoder().dumpMediaStreamInfoWithFileMedia(path, *row->mediaInfo);
        auto op = ConvertOperation::initWithMedia(row);
        if (bytesTagWriteLeaves > 0)
            op->setTagWriteFunction([n = bytesTagWriteLeaves](ConvertOperation& job) {
                QFile::resize(job.strOutFilePath(), n);
                return MTETagWriteResult::Written;
            });
        const QString out = TestEnvironment::makeTempFolder(QStringLiteral("badencout"));
        op->setStrOutFilePath(out);
        RecordingDelegate delegate;
        ASSERT_TRUE(runJob(op, delegate));
        EXPECT_EQ(row->mediaInfo->eumCvtState.load() == LSConvertStateSucceeded, succeeds);
        EXPECT_TRUE(LogCapture::contains(QLatin1String(logged)));
        // On success the output decodes to as many seconds as the source. On failure nothing is
        // left, which decodes as 0.
        EXPECT_NEAR(MediaFixtures::decodedSeconds(op->strOutFilePath()),
                    succeeds ? MediaFixtures::decodedSeconds(path) : 0.0, 0.1);
        // A failed row leaves its output folder empty.
        EXPECT_EQ(QDir(out).entryList(QDir::Files).isEmpty(), !succeeds);
        EXPECT_DOUBLE_EQ(row->dConvertProgress.load(), succeeds ? 100.0 : QVProgressFailed);
    }
}

TEST(ConvertOperationFfmpeg, OddFileNamesConvert) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("odd"));
    // Each name has a space, quotes, a leading dash, non-ASCII letters or a colon.
    const QStringList names{QStringLiteral("with space.wav"), QStringLiteral("it's \"quoted\".wav"),
                            QStringLiteral("-leading dash.wav"), QStringLiteral("Grüße ünï 音.wav"),
                            QStringLiteral("proto:col.wav")};
    OperationQueue queue;
    std::vector<std::shared_ptr<QVMusicInfo>> rows;
    std::vector<std::shared_ptr<ConvertOperation>> ops;
    for (const QString& name : names) {
        const QString source = makeSource(folder, name);
        ASSERT_FALSE(source.isEmpty()) << name.toStdString();
        rows.push_back(makeRow(source, QStringLiteral("mp3"), QStringLiteral("libmp3lame")));
        ops.push_back(ConvertOperation::initWithMedia(rows.back()));
        queue.addOperation(ops.back()); // into the source's own folder
    }
    ASSERT_TRUE(drain(queue));
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(names[int(i)].toStdString());
        EXPECT_EQ(rows[i]->mediaInfo->eumCvtState.load(), LSConvertStateSucceeded);
        // The output keeps the source's full base name and only swaps the last extension.
        const QString expected =
            folder + u'/' + QFileInfo(names[int(i)]).completeBaseName() + QStringLiteral(".mp3");
        EXPECT_EQ(ops[i]->strOutFilePath(), expected);
        // Probed with the file: prefix, since one name holds a colon.
        EXPECT_EQ(MediaFixtures::firstAudioStream(
                      MediaFixtures::probe(QStringLiteral("file:") + expected))
                      .value(QStringLiteral("codec_name"))
                      .toString(),
                  QStringLiteral("mp3"));
    }
}

// A VBR MP3 without a Xing header probes shorter than it is (the length is estimated from
// its loud, dense start); converting the whole file must still give all of it.
TEST(ConvertOperationFfmpeg, AnUntrimmedConversionKeepsTheWholeSource) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("whole"));
    const QString source = folder + QStringLiteral("/loud then quiet.mp3");
    bool made = false;
    // 3 s of loud noise followed by silence, cut to 20 s in all. It is mono VBR at the top
    // quality, with no Xing header written.
    std::thread maker([&] {
        made = MediaFixtures::runFfmpeg(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("anoisesrc=d=3:a=0.5:r=44100"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=44100"),
             QStringLiteral("-filter_complex"),
             QStringLiteral("[0][1]concat=n=2:v=0:a=1,atrim=duration=20"), QStringLiteral("-ac"),
             QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
             QStringLiteral("-q:a"), QStringLiteral("0"), QStringLiteral("-write_xing"),
             QStringLiteral("0"), source});
    });
    maker.join();
    ASSERT_TRUE(made);

    auto row = makeRow(source, QStringLiteral("flac"), QStringLiteral("flac"), 0.0,
                       QStringLiteral("FLAC"));
    LSMediaDecoder().dumpMediaStreamInfoWithFileMedia(source, *row->mediaInfo);
    ASSERT_EQ(row->mediaInfo->eumErrorCode, LSMediaErrorNone);
    ASSERT_LT(row->mediaInfo->dTrimLength, 15.0); // the estimate really is short
    // One output channel, matching the mono source.
    row->mediaInfo->iAOChanels = 1;
    auto op = ConvertOperation::initWithMedia(row);
    op->setStrOutFilePath(TestEnvironment::makeTempFolder(QStringLiteral("wholeout")));
    RecordingDelegate delegate;
    ASSERT_TRUE(runJob(op, delegate));
    EXPECT_EQ(row->mediaInfo->eumCvtState.load(), LSConvertStateSucceeded);
    const double duration = MediaFixtures::probe(op->strOutFilePath())
                                .value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble();
    // The whole 20 s within 0.1 s, even though the probe estimated under 15 s.
    EXPECT_NEAR(duration, 20.0, 0.1);
}

// A film soundtrack through the job as a run starts it: probed, converted and tagged, its
// speakers kept where the format holds them and the change logged where it does not.
TEST(ConvertOperationFfmpeg, SurroundSpeakersAreKeptOrTheChangeIsLogged) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    gShouldCopyMetadata.store(true);
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("film"));
    const QString source = folder + QStringLiteral("/film.wav");
    bool made = false;
    std::thread maker(
        [&] { made = MediaFixtures::makeSpeakerTones(source, 4.0, 48000, "5.1(side)"); });
    maker.join();
    ASSERT_TRUE(made);
    // A single capture covers both runs, so the log checks after the loop see the lines of both.
    const LogCapture log;
    // FLAC keeps 5.1(side). The libopus output is read back as 5.1.
    for (const auto& [ext, encoder, written] :
         {std::tuple{"flac", "flac", "5.1(side)"}, std::tuple{"opus", "libopus", "5.1"}}) {
        auto row = makeRow(source, ext, encoder, 4.0, QStringLiteral("FLAC"));
        LSMediaDecoder().dumpMediaStreamInfoWithFileMedia(source, *row->mediaInfo);
        // The output asks for as many channels as the probe found, so nothing is downmixed.
        row->mediaInfo->iAOChanels = row->mediaInfo->iChanels;
        row->mediaInfo->dAOSamplerate = 48000;
        row->dicToMetadata.insert(QStringLiteral("TIT2"), QStringLiteral("Film"));
        auto op = ConvertOperation::initWithMedia(row);
        op->setStrOutFilePath(TestEnvironment::makeTempFolder(QStringLiteral("filmout")));
        RecordingDelegate delegate;
        ASSERT_TRUE(runJob(op, delegate));
        EXPECT_EQ(row->mediaInfo->eumCvtState.load(), LSConvertStateSucceeded);
        const QJsonObject stream =
            MediaFixtures::firstAudioStream(MediaFixtures::probe(op->strOutFilePath()));
        EXPECT_EQ(stream.value(QStringLiteral("channel_layout")).toString(),
                  QLatin1String(written));
    }
    // The log line names the source path in quotes, then the arrangement written and why.
    EXPECT_TRUE(LogCapture::contains(
        QStringLiteral("Converting \"%1\": 5.1(side) written as 5.1 (libopus cannot write "
                       "5.1(side))")
            .arg(source)))
        << LogCapture::lines().join(u'\n').toStdString();
    // FLAC holds 5.1(side), so its run must log no change.
    EXPECT_FALSE(LogCapture::contains(QStringLiteral("flac cannot")));
}
