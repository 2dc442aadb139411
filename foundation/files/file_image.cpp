#include "foundation/files/file_image.h"

#include "foundation/memory/allocation_check.h"
#include "foundation/files/file.h"
#include "foundation/files/file_content.h"
#include "foundation/folders/file_operations.h"
#include "foundation/paths/path.h"

#include <algorithm>
#include <limits>

TFileImage::TFileImage(const QString& path, int32_t size, bool readExisting, bool writeBack)
    : path(path)
    , size(size)
    , writeBack(writeBack)
{
    if (!readExisting) {
        data = QByteArray(std::max<int32_t>(size, 0), '\0');
        return;
    }
    const int64_t length = GetFileSizeWithMessage(TPath(path), true);
    // The image counts its bytes in 32 bits: a longer file cannot be held.
    if (length > std::numeric_limits<int32_t>::max())
        CheckAllocation(nullptr);
    const auto n = int32_t(std::max<int64_t>(length, 0));
    data = QByteArray(std::max(size, n), '\0');
    TFile file(path, TFile::Read | TFile::ShareRead);
    file.readExact(data.data(), n, true);
    file.close();
    if (this->size < 1)
        this->size = n;
}

void TFileImage::flush()
{
    if (!writeBack)
        return;
    WriteFileBytes(path, data.constData(), uint32_t(std::clamp<int32_t>(size, 0, int32_t(data.size()))), false,
                   true);
    writeBack = false;
}
