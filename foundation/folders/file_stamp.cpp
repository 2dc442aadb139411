#include "foundation/folders/file_stamp.h"

#include "foundation/folders/file_operations.h"
#include "foundation/folders/file_times.h"
#include "foundation/paths/path.h"

TFileStamp::TFileStamp(const QString& path, bool probe)
{
    const TPath file(path);
    if (!probe || !PathExists(file, kPathFile))
        return;
    this->path = path;
    size = GetFileSizeWithMessage(file, false);
    LastModifiedFileTime(file, &modified);
}

TFileStamp::TFileStamp(const TFileStamp* other)
{
    if (other)
        *this = *other;
}
