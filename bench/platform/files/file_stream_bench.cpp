// Reading a file through the file-system layer's streams, beside a plain
// fread of the same bytes.

#include "platform/files/block_file_stream.h"
#include "platform/files/local_filesystem.h"
#include "platform/files/stdio_file_stream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace Halvorn::FS;

constexpr size_t kFileSize = 8 << 20;

const std::string& benchFile()
{
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path().string() + "/kz-stream-bench-" +
                                 std::to_string(::getpid());
        std::vector<char> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 31);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(benchFile()); });
        return file;
    }();
    return path;
}

void BM_FreadBaseline(benchmark::State& state)
{
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::FILE* file = std::fopen(benchFile().c_str(), "rb");
        while (std::fread(buffer.data(), 1, buffer.size(), file) > 0)
            benchmark::DoNotOptimize(buffer.data());
        std::fclose(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_StreamRead(benchmark::State& state)
{
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    const bool buffered = state.range(1) != 0;
    for (auto _ : state) {
        const FileStreamPtr stream = *LocalFilesystem::instance().openFile(Path(benchFile()), Read, buffered);
        while (stream->read(buffer.data(), buffer.size()) > 0)
            benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_StreamGetChar(benchmark::State& state)
{
    const bool buffered = state.range(0) != 0;
    for (auto _ : state) {
        const FileStreamPtr stream = *LocalFilesystem::instance().openFile(Path(benchFile()), Read, buffered);
        int64_t sum = 0;
        for (int32_t c = stream->getChar(); c != -1; c = stream->getChar())
            sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

} // namespace

BENCHMARK(BM_FreadBaseline)->Arg(64)->Arg(65536);
BENCHMARK(BM_StreamRead)->Args({64, 0})->Args({64, 1})->Args({65536, 0})->Args({65536, 1});
BENCHMARK(BM_StreamGetChar)->Arg(0)->Arg(1);
