#include "foundation/logging/timed_log_marker.h"

#include "foundation/system/elapsed_time.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>

#include <cmath>

namespace {

constexpr int8_t kMilliseconds = 2;

QDebug InfoStream(const QLoggingCategory& category)
{
    return QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote();
}

} // namespace

TTimedLogMarker::TTimedLogMarker(const QLoggingCategory& category, const char* name)
    : m_stopwatch(kMilliseconds)
    , m_category(&category)
    , m_name(name)
{
    m_stopwatch.start(ElapsedNanoseconds());
    if (m_category->isInfoEnabled())
        InfoStream(*m_category) << "Start of" << m_name;
}

TTimedLogMarker::~TTimedLogMarker()
{
    if (m_category->isInfoEnabled())
        InfoStream(*m_category) << "End of" << m_name;
}

void TTimedLogMarker::step(const char* text)
{
    const double now = m_stopwatch.elapsed();
    const double previous = m_lastStepMs;
    m_lastStepMs = now;
    if (m_category->isInfoEnabled())
        InfoStream(*m_category) << text << qint64(std::round(now - previous)) << "ms";
}
