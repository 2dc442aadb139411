#include "platform/files/temporary_path.h"

#include "platform/files/filesystem_registry.h"
#include "platform/files/uuid_string.h"

namespace Halvorn::FS {

TemporaryPath::TemporaryPath(bool removeOnDestruction)
    : m_filesystem(localFilesystem())
    , m_removeOnDestruction(removeOnDestruction)
{
    // Without a file system there is no temporary folder to name a place in.
    if (m_filesystem)
        m_path = m_filesystem->tempDirectory().joined(Path(createUuidString())).str();
}

TemporaryPath::~TemporaryPath()
{
    if (m_removeOnDestruction && m_filesystem && !m_path.empty())
        (void)m_filesystem->remove(Path(m_path));
}

} // namespace Halvorn::FS
