// Listing the audio columns of a folder of 10,000 small WAV files: from the
// file-information cache (warm in memory, and cold: its cache file read
// first, as after a restart) beside the baseline of opening every file and
// reading its header.

#include "source/wave/file_info_cache.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFicBenchFileCount = 10000;
constexpr uint32_t kFicBenchFrames = 16;

void FicBenchPutLe(QByteArray& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// One tiny 16-bit stereo WAV, the same bytes for every file.
QByteArray FicBenchWavBytes()
{
    QByteArray fmt;
    FicBenchPutLe(fmt, 1, 2);
    FicBenchPutLe(fmt, 2, 2);
    FicBenchPutLe(fmt, 44100, 4);
    FicBenchPutLe(fmt, 44100 * 4, 4);
    FicBenchPutLe(fmt, 4, 2);
    FicBenchPutLe(fmt, 16, 2);
    QByteArray body = "WAVEfmt ";
    FicBenchPutLe(body, uint32_t(fmt.size()), 4);
    body += fmt + "data";
    FicBenchPutLe(body, kFicBenchFrames * 4, 4);
    body += QByteArray(int(kFicBenchFrames * 4), '\x01');
    QByteArray file = "RIFF";
    FicBenchPutLe(file, uint32_t(body.size()), 4);
    return file + body;
}

// Removes the cache file, which lives outside the folder, and its mirror
// folders at the end of the run.
struct TFicBenchCacheFileRemover
{
    QString path;
    ~TFicBenchCacheFileRemover()
    {
        if (path.isEmpty())
            return;
        QFile::remove(path);
        QDir().rmpath(QFileInfo(path).path()); // the mirror folders, as far as empty

    }
};

// The folder, written once per run, with its cache file flushed.
const QString& FicBenchFolder()
{
    static QTemporaryDir root;
    static TFicBenchCacheFileRemover remover;
    static const QString folder = [] {
        const QString path = root.filePath(QStringLiteral("takes"));
        QDir().mkpath(path);
        const QByteArray bytes = FicBenchWavBytes();
        for (int i = 0; i < kFicBenchFileCount; ++i) {
            QFile file(QStringLiteral("%1/take%2.wav").arg(path).arg(i, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        ForgetFileInfoCache();
        for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files))
            GetCachedAudioFileInfo(file);
        FlushFileInfoCache(true);
        remover.path = FileInfoCachePath(path);
        return path;
    }();
    return folder;
}

QFileInfoList FicBenchListing()
{
    return QDir(FicBenchFolder()).entryInfoList(QDir::Files, QDir::Name);
}

void FicBenchReport(benchmark::State& state, int64_t found)
{
    if (found != kFicBenchFileCount)
        state.SkipWithError("not every file was listed with its format");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFicBenchFileCount);
}

// Files of the listing the cache knows as written.
int64_t FicBenchCountFromCache()
{
    int64_t found = 0;
    for (const QFileInfo& file : FicBenchListing())
        found += LookupCachedFileInfo(file).sampleRate == 44100;
    return found;
}

void BM_FolderListingFromWarmCache(benchmark::State& state)
{
    FicBenchFolder();
    ForgetFileInfoCache();
    LoadFolderFileInfoCache(FicBenchFolder());
    int64_t found = 0;
    for (auto _ : state) {
        found = FicBenchCountFromCache();
        benchmark::DoNotOptimize(found);
    }
    FicBenchReport(state, found);
}
BENCHMARK(BM_FolderListingFromWarmCache)->Unit(benchmark::kMillisecond);

void BM_FolderListingFromCacheFile(benchmark::State& state)
{
    FicBenchFolder();
    int64_t found = 0;
    for (auto _ : state) {
        ForgetFileInfoCache(); // a new run: the cache file is read first
        found = FicBenchCountFromCache();
        benchmark::DoNotOptimize(found);
    }
    FicBenchReport(state, found);
}
BENCHMARK(BM_FolderListingFromCacheFile)->Unit(benchmark::kMillisecond);

// The floor of every listing: the folder and each file's modification time.
void BM_FolderListingOnly(benchmark::State& state)
{
    FicBenchFolder();
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QFileInfo& file : FicBenchListing())
            found += file.lastModified().isValid();
        benchmark::DoNotOptimize(found);
    }
    FicBenchReport(state, found);
}
BENCHMARK(BM_FolderListingOnly)->Unit(benchmark::kMillisecond);

// Baseline: every file opened and its header read.
void BM_FolderListingOpeningEveryFile(benchmark::State& state)
{
    FicBenchFolder();
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QFileInfo& file : FicBenchListing()) {
            TAudioFileFacts facts;
            bool error = false;
            if (GetAudioFileInfo(file.filePath(), facts, error) && !error)
                found += facts.format.sampleRate == 44100;
        }
        benchmark::DoNotOptimize(found);
    }
    FicBenchReport(state, found);
}
BENCHMARK(BM_FolderListingOpeningEveryFile)->Unit(benchmark::kMillisecond);

} // namespace
