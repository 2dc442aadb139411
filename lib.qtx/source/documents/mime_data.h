#pragma once

// TMimeData: the program's base of drag-and-drop payloads. A copy carries
// every format with its data, the URLs and the text; clone makes a heap copy
// of the payload's own class; hasFormat also answers for one extra format
// name that a payload stands for without holding data under it.
//
// A drop handled after its drop event has returned travels as a deferred
// copy: not live, and carrying a shared copy of the drop event.
//
// It lives here, in the lowest library that drags documents, so that the
// document payloads can derive from it; the item views above use it too.
// Main thread only.

#include <QtCore/QMimeData>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QDropEvent;

class TMimeData : public QMimeData
{
    Q_OBJECT

public:
    TMimeData() = default;
    TMimeData(const TMimeData& other);
    // A program payload of a foreign one's content.
    explicit TMimeData(const QMimeData& other);
    ~TMimeData() override;
    TMimeData& operator=(const TMimeData&) = delete;

    // Every subclass returns a copy of its own class.
    virtual TMimeData* clone() const;
    // Payloads of the program answer true; foreign QMimeData have no such call.
    virtual bool isProgramPayload() const { return true; }

    bool hasFormat(const QString& mimeType) const override;

    void setExtraFormat(const QString& name) { m_extraFormat = name; }
    const QString& extraFormat() const { return m_extraFormat; }

    // Makes the payload a deferred copy that shares the drop event.
    static void attachDropEvent(TMimeData* payload, std::shared_ptr<QDropEvent> event);
    // A drop event like the kept one, over this payload, handed to deliver;
    // nothing when the payload is no deferred copy.
    static void replayDropEvent(const QMimeData* payload, const std::function<void(QDropEvent*)>& deliver);
    bool isLive() const { return m_live; }
    QDropEvent* dropEvent() const { return m_dropEvent.get(); }

private:
    void copyContent(const QMimeData& source);

    QString m_extraFormat;
    bool m_live = true;
    std::shared_ptr<QDropEvent> m_dropEvent;
};
