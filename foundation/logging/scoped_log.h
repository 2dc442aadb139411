#pragma once

// Log lines tied to a scope: a marker writes "Start of" and "End of" around
// a long operation, a line writes its text when it goes out of scope.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QLoggingCategory;

class TScopedLogMarker
{
public:
    // A disabled marker writes neither its start nor its end.
    TScopedLogMarker(const QLoggingCategory& category, const QString& name, bool enabled = true);
    TScopedLogMarker(const QLoggingCategory& category, const char* name, bool enabled = true);
    ~TScopedLogMarker();

    TScopedLogMarker(const TScopedLogMarker&) = delete;
    TScopedLogMarker& operator=(const TScopedLogMarker&) = delete;

    // Shown in parentheses after the name on the end line.
    void setDetail(const QVariant& detail) { m_detail = detail; }
    const QVariant& detail() const { return m_detail; }

private:
    void writeStart() const;

    const QLoggingCategory* m_category;
    QByteArray m_name; // UTF-8
    QVariant m_detail;
    bool m_enabled;
};

class TScopedLogLine
{
public:
    // A null category writes through the default category.
    TScopedLogLine(const QLoggingCategory* category, const QByteArray& text)
        : m_category(category)
        , m_text(text)
    {
    }
    TScopedLogLine(const TScopedLogLine&) = default;
    TScopedLogLine& operator=(const TScopedLogLine&) = default;
    ~TScopedLogLine();

private:
    const QLoggingCategory* m_category;
    QByteArray m_text;
};
