#include "foundation/text/string_list_writer.h"

TStringListWriter::TStringListWriter(int reserve)
{
    lines.reserve(reserve);
    open(QIODevice::WriteOnly | QIODevice::Append);
}

TStringListWriter::~TStringListWriter() = default;

qint64 TStringListWriter::readData(char*, qint64)
{
    return -1;
}

qint64 TStringListWriter::writeData(const char* data, qint64 length)
{
    if (length <= 0)
        return length;
    qint64 kept = length;
    while (kept > 0 && (data[kept - 1] == '\n' || data[kept - 1] == '\r'))
        --kept;
    if (kept > 0)
        lines.append(QString::fromUtf8(data, qsizetype(kept)));
    return length;
}
