// Saving an hour of stereo 24-bit audio through the document's writer
// (temporary file, flush to the disk, rename) beside the plain baseline:
// sox copying the same file. Then one edit, its commit and its undo on an
// hour against a second: the cost must not grow with the file.

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/audio_files/output_formats/audio_file_format_config.h"
#include "source/wave/wave.h"
#include "source/wave/wave_saving.h"
#include "source/wave/wave_transaction_kinds.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

QTemporaryDir& WaveSavingBenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A stereo 24-bit 44.1 kHz file of the length, made once by sox.
QString WaveSavingBenchFile(int32_t seconds)
{
    static std::map<int32_t, QString> made;
    if (made.count(seconds))
        return made[seconds];
    const QString path = WaveSavingBenchFolder().filePath(QStringLiteral("source%1.wav").arg(seconds));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                      QStringLiteral("24"), path, QStringLiteral("synth"), QString::number(seconds),
                                      QStringLiteral("sine"), QStringLiteral("440")});
    sox.waitForFinished(-1);
    made[seconds] = path;
    return path;
}

TRetainPtr<TWave> WaveSavingBenchDocument(int32_t seconds)
{
    TAudioFileOpenOptions options;
    options.path = WaveSavingBenchFile(seconds);
    return TWave::createFromAudioFile(nullptr, OpenAudioFile(options));
}

void BM_WaveSaveHourStereo24(benchmark::State& state)
{
    const TRetainPtr<TWave> wave = WaveSavingBenchDocument(3600);
    if (!wave || wave->length() == 0) {
        state.SkipWithError("no source file (sox)");
        return;
    }
    TAudioFileFormatConfig format;
    format.bitDepthAsSource = false;
    format.bitDepth = 24;
    const QString target = WaveSavingBenchFolder().filePath(QStringLiteral("saved.wav"));
    for (auto _ : state) {
        QStringList written;
        if (!wave->writeAudioFile(nullptr, format, target, -1, TSaveRequest(8), nullptr, written))
            state.SkipWithError("not written");
    }
    state.SetBytesProcessed(state.iterations() * wave->length() * 6);
}
BENCHMARK(BM_WaveSaveHourStereo24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SoxCopyHourStereo24(benchmark::State& state)
{
    const QString source = WaveSavingBenchFile(3600);
    const QString target = WaveSavingBenchFolder().filePath(QStringLiteral("sox.wav"));
    for (auto _ : state) {
        QProcess sox;
        sox.start(QStringLiteral("sox"), {source, target});
        if (!sox.waitForFinished(-1) || sox.exitCode() != 0)
            state.SkipWithError("sox failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(source).size());
}
BENCHMARK(BM_SoxCopyHourStereo24)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One edit (a range silenced), its commit into the history, and its undo.
void BM_WaveEditCommitUndo(benchmark::State& state)
{
    const TRetainPtr<TWave> wave = WaveSavingBenchDocument(int32_t(state.range(0)));
    if (!wave || wave->length() == 0) {
        state.SkipWithError("no source file (sox)");
        return;
    }
    const int64_t middle = wave->length() / 2;
    for (auto _ : state) {
        {
            TScopedWaveTransaction transaction(*wave, WaveKinds::kAudioSilenced);
            wave->writableChannelSegments(0)->silenceRange(middle, middle + 99);
        }
        wave->versionManager().undo();
    }
}
BENCHMARK(BM_WaveEditCommitUndo)->Arg(1)->Arg(3600)->Unit(benchmark::kMicrosecond);

} // namespace
