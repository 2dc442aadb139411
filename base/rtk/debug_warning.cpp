#include "base/rtk/debug_warning.h"

#include <QtCore/QLoggingCategory>

#include <cstdarg>
#include <cstdio>

namespace Halvorn::RTK {

namespace {
Q_LOGGING_CATEGORY(logReflection, "Log.Reflection", QtWarningMsg)
}

void debugWarning(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCWarning(logReflection, "%s", text);
}

} // namespace Halvorn::RTK
