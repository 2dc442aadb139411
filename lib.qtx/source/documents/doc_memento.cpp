#include "lib.qtx/source/documents/doc_memento.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_scope.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/folders/file_operations.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/documents/document_log.h"

#include <exception>

void ADocMemento::write(TArchiveSerializer& writer) const
{
    if (!m_viewMemento)
        return;
    const TArchiveWriteSection data(writer, "dat");
    const TArchiveWriteSection window(writer, "win");
    m_viewMemento->write(writer);
}

bool ADocMemento::read(TArchiveDeserializer& reader)
{
    if (!m_viewMemento)
        return true;
    const TArchiveReadSection data(reader, "dat");
    if (!data.exists())
        return true;
    const TArchiveReadSection window(reader, "win");
    return !window.exists() || m_viewMemento->read(reader);
}

bool RestoreMementoFromFile(ADocMemento& memento, const QString& filePath, const QByteArray& mementoKey,
                            const QString& documentPath)
{
    const int64_t size = GetFileSizeWithMessage(TPath(filePath), false);
    if (size <= 0 || size > kMaxMementoFileSize)
        return false;
    try {
        TArchiveDeserializer reader(0, filePath, true, false);
        if (!reader.hasData() || reader.archiveName() != mementoKey)
            return false;
        const TArchiveScopeGuard scope = PushArchiveScope(reader, TPath(documentPath));
        const TArchiveReadSection state(reader, reader.hasKey("sta") ? "sta" : "cfg");
        if (!state.exists())
            return false;
        return memento.read(reader);
    } catch (const TException& error) {
        qCInfo(LogDocManager).noquote() << "Memento not read:" << TPath::nativeText(filePath) << error.message;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
