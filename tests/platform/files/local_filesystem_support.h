#pragma once

#include "platform/files/local_filesystem.h"

// The local file system, which the file tests work on.
inline const Halvorn::FS::LocalFilesystem& local()
{
    return Halvorn::FS::LocalFilesystem::instance();
}
