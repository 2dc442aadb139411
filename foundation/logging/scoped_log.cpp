#include "foundation/logging/scoped_log.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>

TScopedLogMarker::TScopedLogMarker(const QLoggingCategory& category, const QString& name, bool enabled)
    : m_category(&category)
    , m_name(name.toUtf8())
    , m_enabled(enabled)
{
    writeStart();
}

TScopedLogMarker::TScopedLogMarker(const QLoggingCategory& category, const char* name, bool enabled)
    : m_category(&category)
    , m_name(name)
    , m_enabled(enabled)
{
    writeStart();
}

void TScopedLogMarker::writeStart() const
{
    if (m_enabled && m_category->isInfoEnabled())
        QMessageLogger(nullptr, 0, nullptr, m_category->categoryName()).info().noquote()
            << "Start of" << QString::fromUtf8(m_name);
}

TScopedLogMarker::~TScopedLogMarker()
{
    if (!m_enabled || !m_category->isInfoEnabled())
        return;
    QMessageLogger logger(nullptr, 0, nullptr, m_category->categoryName());
    if (m_detail.isValid()) {
        const QByteArray line = "End of " + m_name + " (" + m_detail.toByteArray() + ')';
        logger.info("%s", line.constData());
    } else {
        logger.info().noquote() << "End of" << QString::fromUtf8(m_name);
    }
}

TScopedLogLine::~TScopedLogLine()
{
    if (!m_category) {
        qInfo("%s", m_text.constData());
        return;
    }
    if (m_category->isInfoEnabled())
        QMessageLogger(nullptr, 0, nullptr, m_category->categoryName()).info("%s", m_text.constData());
}
