#pragma once

// The error-report scope of a thread: when one operation fails at several
// levels, the user sees one message. Code that has shown an error message
// marks the scope as reported; the engine's error report then shows nothing.
// An operation opens the scope with TErrorReportGuard, so the mark lives as
// long as the thread's outermost guarded operation. The scope belongs to its
// thread's context and is used on that thread only, without locks.

#include "foundation/containers/any.h"

#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

#include <cstdint>

class TErrorReportScope
{
public:
    // The outermost guard starts a clean scope.
    void enter();
    // Leaving the outermost guard clears the scope again.
    void leave();
    void reset();

    QVarLengthArray<TAny, 2> details; // values attached to the current scope
    int32_t depth = 0; // open guards on this thread
    bool reported = false; // an error message has been shown in this scope
};

// The calling thread's scope.
TErrorReportScope& CurrentErrorReportScope();

class TErrorReportGuard
{
public:
    TErrorReportGuard();
    ~TErrorReportGuard();
    TErrorReportGuard(const TErrorReportGuard&) = delete;
    TErrorReportGuard& operator=(const TErrorReportGuard&) = delete;

private:
    TErrorReportScope& m_scope;
};

// "The operation was cancelled." (context "CommonMess").
QString CancelledMessage();
// The same text, as the error text of a cancelled operation.
QString CancelledErrorText();
