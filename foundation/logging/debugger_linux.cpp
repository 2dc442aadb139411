#include "foundation/logging/debugger_linux.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

void OutputDebugText(const char16_t* text)
{
    const QByteArray utf8 = QString::fromUtf16(text).toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fflush(stderr);
}

bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        constexpr std::string_view field = "TracerPid:";
        if (line.compare(0, field.size(), field) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10) != 0;
    }
    return false;
}
