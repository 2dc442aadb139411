#include "foundation/logging/error_report_scope.h"

#include "foundation/threads/thread_context.h"

#include <QtCore/QCoreApplication>

void TErrorReportScope::enter()
{
    if (depth == 0)
        reset();
    ++depth;
}

void TErrorReportScope::leave()
{
    if (--depth == 0)
        reset();
}

void TErrorReportScope::reset()
{
    if (!details.isEmpty())
        details.clear();
    reported = false;
}

TErrorReportScope& CurrentErrorReportScope()
{
    return CurrentThreadContext().errorReportScope;
}

TErrorReportGuard::TErrorReportGuard()
    : m_scope(CurrentErrorReportScope())
{
    m_scope.enter();
}

TErrorReportGuard::~TErrorReportGuard()
{
    m_scope.leave();
}

QString CancelledMessage()
{
    return QCoreApplication::translate("CommonMess", "The operation was cancelled.");
}

QString CancelledErrorText()
{
    // No line feed goes before the message.
    return CancelledMessage();
}
