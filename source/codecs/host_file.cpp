#include "source/codecs/host_file.h"

#include "foundation/files/file_interface.h"

QString HostFilePath(FIO_HostFile* file)
{
    return file ? reinterpret_cast<IFile*>(file)->name() : QString();
}

int64_t HostFileSize(FIO_HostFile* file)
{
    return file ? reinterpret_cast<IFile*>(file)->size() : -1;
}

bool ReadHostFile(const FIO_THostInfo& host, FIO_HostFile* file, int64_t position, void* buffer, int32_t count)
{
    if (count == 0)
        return true;
    return file && host.readFile && count > 0 && host.readFile(file, position, buffer, count) == 0;
}

bool WriteHostSink(const FIO_THostInfo& host, void* sink, int64_t position, const void* data, int64_t count)
{
    if (count == 0)
        return true;
    return sink && host.writeStream
        && host.writeStream(static_cast<FIO_HostStream*>(sink), position, data, count) == 0;
}
