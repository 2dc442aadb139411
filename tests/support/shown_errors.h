#pragma once

// The messages that would reach the user through the program's error hook,
// kept while the capture lives; the hook in place before comes back after.

#include "foundation/system/exception.h"

#include <QtCore/QString>

#include <vector>

class TShownErrors
{
public:
    TShownErrors()
        : m_previous(ErrorHook())
    {
        texts().clear();
        SetErrorHook(&TShownErrors::hook);
    }
    ~TShownErrors() { SetErrorHook(m_previous); }
    TShownErrors(const TShownErrors&) = delete;
    TShownErrors& operator=(const TShownErrors&) = delete;

    // Shared by every capture: the hook is a plain function.
    static std::vector<QString>& texts()
    {
        static std::vector<QString> shown;
        return shown;
    }

private:
    static void hook(const TException& exception, bool) { texts().push_back(exception.message); }
    TErrorHook m_previous;
};
