#include "foundation/folders/file_info_record.h"

#include "foundation/numbers/time_conversion.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

void MakeFileInfoRecord(TFileInfoRecord& record, const QString& name, const QFileInfo& info)
{
    record.name = name;
    record.attributes = 0;
    if (info.isHidden())
        record.attributes |= kFileInfoHidden;
    if (info.isDir())
        record.attributes |= kFileInfoDirectory;
    if (!info.isWritable())
        record.attributes |= kFileInfoReadOnly;
    record.creationTime = DateTimeToFileTime(info.birthTime());
    record.lastAccessTime = DateTimeToFileTime(info.lastRead());
    record.lastWriteTime = DateTimeToFileTime(info.lastModified());
    record.size = info.size();
}
