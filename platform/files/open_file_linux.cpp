// openFile of the local file system: a stdio stream, optionally wrapped in a
// block stream whose blocks are eight sectors of the file's device.

#include "platform/files/local_filesystem.h"

#include "platform/files/block_file_stream.h"
#include "platform/files/native_path.h"
#include "platform/files/stdio_file_stream.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Halvorn::FS {

namespace {

constexpr uint64_t kDefaultSectorSize = 512;
constexpr uint64_t kMaxBlockSize = 16384;

uint64_t readNumber(const std::string& file)
{
    std::ifstream in(file);
    uint64_t value = 0;
    in >> value;
    return in ? value : 0;
}

// The logical sector size of the block device that holds the file; a
// partition takes it from its disk. 512 when the system does not tell.
uint64_t sectorSize(const std::string& nativePath)
{
    struct stat status;
    if (::stat(nativePath.c_str(), &status) != 0)
        return kDefaultSectorSize;
    const std::string device = "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                               std::to_string(minor(status.st_dev));
    uint64_t size = readNumber(device + "/queue/logical_block_size");
    if (size == 0)
        size = readNumber(device + "/../queue/logical_block_size");
    return size == 0 ? kDefaultSectorSize : size;
}

} // namespace

Expected<FileStreamPtr> LocalFilesystem::openFile(const Path& path, int mode, int buffered) const
{
    const std::string native = toNativePath(path.str());
    auto stream = std::make_shared<StdioFileStream>(native, mode);
    if (!stream->isGood())
        return libraryError(kUnableToOpenMessage);
    if (!buffered)
        return FileStreamPtr(std::move(stream));
    const uint64_t blockSize = std::min(sectorSize(native) * 8, kMaxBlockSize);
    return FileStreamPtr(std::make_shared<BlockFileStream>(std::move(stream), blockSize));
}

} // namespace Halvorn::FS
