// The same-file check of montage import (sizes, then blocks to the first
// difference) on two identical files, beside the system's "cmp" on the
// same pair. KZ_BENCH_SAME_FILE_MB sets the size (1024 by default).

#include "foundation/paths/path.h"
#include "lib.qtx/source/documents/montage_import/montage_file_import.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace {

struct TFilePair
{
    QString first;
    QString second;
    int64_t bytes = 0;
};

int64_t PairSize()
{
    bool valid = false;
    const int64_t megabytes = qEnvironmentVariableIntValue("KZ_BENCH_SAME_FILE_MB", &valid);
    return (valid && megabytes > 0 ? megabytes : 1024) * 1024 * 1024;
}

// Two identical files kept for the whole run.
const TFilePair& Pair()
{
    static QTemporaryDir folder;
    static const TFilePair pair = [] {
        TFilePair made;
        made.bytes = PairSize();
        made.first = QDir(folder.path()).filePath(QStringLiteral("a.bin"));
        made.second = QDir(folder.path()).filePath(QStringLiteral("b.bin"));
        QByteArray block(4 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 131) & 0xff);
        for (const QString& path : {made.first, made.second}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                continue;
            for (int64_t written = 0; written < made.bytes; written += block.size())
                file.write(block.constData(), std::min<int64_t>(block.size(), made.bytes - written));
        }
        return made;
    }();
    return pair;
}

void BM_SameFileContents(benchmark::State& state)
{
    const TFilePair& pair = Pair();
    for (auto _ : state) {
        const bool same = SameFileContents(TPath(pair.first).text(), TPath(pair.second).text());
        benchmark::DoNotOptimize(same);
        if (!same)
            state.SkipWithError("the files differ");
    }
    state.SetBytesProcessed(state.iterations() * pair.bytes * 2);
}
BENCHMARK(BM_SameFileContents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CmpProgram(benchmark::State& state)
{
    const TFilePair& pair = Pair();
    for (auto _ : state) {
        const int code = QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), pair.first, pair.second});
        if (code != 0)
            state.SkipWithError("cmp did not report the files equal");
    }
    state.SetBytesProcessed(state.iterations() * pair.bytes * 2);
}
BENCHMARK(BM_CmpProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
