#include "platform/files/uuid_string.h"

#include <cstdarg>
#include <cstdio>
#include <random>

namespace Halvorn::FS {

std::string formatString(const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        return {};
    return std::string(buffer);
}

std::string createUuidString()
{
    std::random_device source;
    unsigned char b[16];
    for (unsigned char& byte : b)
        byte = static_cast<unsigned char>(source() & 0xFF);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    return formatString("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                        b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

} // namespace Halvorn::FS
