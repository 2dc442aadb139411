#include "foundation/files/memory_file.h"

#include "foundation/containers/object_id.h"


TMemoryFile::TMemoryFile(int size)
    : bytes(size > 0 ? size : 0, '\0')
    , m_id(NewUniqueId())
{
}

QString TMemoryFile::name() const
{
    const auto address = reinterpret_cast<quintptr>(bytes.constData());
    return QStringLiteral("MemoryFile ") + QString::number(address, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}
