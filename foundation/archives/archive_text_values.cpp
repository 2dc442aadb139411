#include "foundation/archives/archive_text_values.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

void ArchiveWriteTextBytes(const QByteArray& bytes, TArchiveSerializer& writer, TArchiveKey key)
{
    TArchiveWriteSection section(writer, key);
    writer.writeCString(bytes, "s");
}

bool ArchiveReadTextBytes(QByteArray& bytes, TArchiveDeserializer& reader, TArchiveKey key)
{
    TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    bytes = reader.readCString(QByteArray(), "s");
    return true;
}

void ArchiveWriteUtf8String(const QString& text, TArchiveSerializer& writer, TArchiveKey key)
{
    writer.writeCString(text.toUtf8(), key);
}

bool ArchiveReadUtf8String(QString& text, TArchiveDeserializer& reader, TArchiveKey key)
{
    text = QString::fromUtf8(reader.readCString(text.toUtf8(), key));
    return true;
}
