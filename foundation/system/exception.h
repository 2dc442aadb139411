#pragma once

// The program's one exception class and the functions that raise it under
// an error policy: throw, or hand the error to the process-wide error hook
// and return. An exception with an empty message is the silent abort used
// when the user cancels: it unwinds, but nothing is shown for it.

#include <QtCore/QString>

#include <cstdint>

class TException
{
public:
    TException() = default;
    TException(const QString& message, int64_t code)
        : message(message)
        , code(code)
    {
    }
    TException(const TException& other) = default;
    TException& operator=(const TException& other) = default;
    virtual ~TException() = default;

    QString message; // already translated; may be empty
    int64_t code = 0; // system error code taken by the raiser, or 0
};

struct TErrorPolicy
{
    bool noThrow = false; // true: hand the exception to the error hook and return
};

// The application's error report; warnUser is always true from the raisers.
using TErrorHook = void (*)(const TException& exception, bool warnUser);

// Written once during start-up, before other threads raise; read on any thread.
void SetErrorHook(TErrorHook hook);
TErrorHook ErrorHook();

// With the throwing policy, logs a warning "will throw" with the message and
// the code, then throws a copy; with noThrow, calls the hook (when set) and returns.
void RaiseException(const TErrorPolicy& policy, const QString& message, int64_t code);
// Passes on a caught exception: raises a copy of it under the policy.
void RaiseExceptionFrom(const TErrorPolicy& policy, const TException& source);
// The silent abort: empty message, code 0; the warning line is "will throw untitled".
void RaiseUntitledException(const TErrorPolicy& policy);
