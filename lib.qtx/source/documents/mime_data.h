#pragma once

// TMimeData: the program's base of drag-and-drop payloads. A copy carries
// every format with its data, the URLs and the text; clone makes a heap copy
// of the payload's own class; hasFormat also answers for one extra format
// name that a payload stands for without holding data under it.
//
// It lives here, in the lowest library that drags documents, so that the
// document payloads can derive from it; the item views above use it too.
// Main thread only.

#include <QtCore/QMimeData>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TMimeData : public QMimeData
{
    Q_OBJECT

public:
    TMimeData() = default;
    TMimeData(const TMimeData& other);
    ~TMimeData() override;
    TMimeData& operator=(const TMimeData&) = delete;

    // Every subclass returns a copy of its own class.
    virtual TMimeData* clone() const;
    // Payloads of the program answer true; foreign QMimeData have no such call.
    virtual bool isProgramPayload() const { return true; }

    bool hasFormat(const QString& mimeType) const override;

    void setExtraFormat(const QString& name) { m_extraFormat = name; }
    const QString& extraFormat() const { return m_extraFormat; }

private:
    QString m_extraFormat;
};
