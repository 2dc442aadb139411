#include "lib.qtx/source/documents/mime_data.h"

TMimeData::TMimeData(const TMimeData& other)
    : QMimeData()
    , m_extraFormat(other.m_extraFormat)
{
    // The URL list and the text are formats like the others, so one pass
    // keeps every format in its order.
    for (const QString& format : other.QMimeData::formats())
        setData(format, other.data(format));
}

TMimeData::~TMimeData() = default;

TMimeData* TMimeData::clone() const
{
    return new TMimeData(*this);
}

bool TMimeData::hasFormat(const QString& mimeType) const
{
    return (!m_extraFormat.isEmpty() && mimeType == m_extraFormat) || QMimeData::hasFormat(mimeType);
}
