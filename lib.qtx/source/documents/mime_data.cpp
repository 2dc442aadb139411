#include "lib.qtx/source/documents/mime_data.h"

#include <QtGui/QDropEvent>

TMimeData::TMimeData(const TMimeData& other)
    : QMimeData()
    , m_extraFormat(other.m_extraFormat)
    , m_dropEvent(other.m_dropEvent)
{
    copyContent(other);
}

TMimeData::TMimeData(const QMimeData& other)
    : QMimeData()
{
    copyContent(other);
}

TMimeData::~TMimeData() = default;

void TMimeData::copyContent(const QMimeData& source)
{
    // formats() and data() go through the source's virtuals, so data that a
    // subclass makes on demand becomes plain stored data here.
    for (const QString& format : source.formats())
        setData(format, source.data(format));
    if (source.hasUrls())
        setUrls(source.urls());
    // hasText also answers for URLs; only a real text is copied as text.
    if (source.hasFormat(QStringLiteral("text/plain")))
        setText(source.text());
}

TMimeData* TMimeData::clone() const
{
    return new TMimeData(*this);
}

bool TMimeData::hasFormat(const QString& mimeType) const
{
    return (!m_extraFormat.isEmpty() && mimeType == m_extraFormat) || QMimeData::hasFormat(mimeType);
}

void TMimeData::replayDropEvent(const QMimeData* payload, const std::function<void(QDropEvent*)>& deliver)
{
    const auto* own = qobject_cast<const TMimeData*>(payload);
    const QDropEvent* copy = own ? own->dropEvent() : nullptr;
    if (!copy)
        return;
    QDropEvent event(copy->position(), copy->possibleActions(), own, copy->buttons(), copy->modifiers());
    event.setDropAction(copy->dropAction());
    deliver(&event);
}

void TMimeData::attachDropEvent(TMimeData* payload, std::shared_ptr<QDropEvent> event)
{
    if (!payload)
        return;
    payload->m_live = false;
    payload->m_dropEvent = std::move(event);
}
