#include "foundation/numbers/local_time_text.h"

#include <QtCore/QByteArray>

#include <ctime>

QString FormatLocalTime(int64_t secondsSince1970, const char* pattern)
{
    QByteArray format(pattern ? pattern : "");
    while (format.endsWith('%'))
        format.chop(1);
    const std::time_t time = std::time_t(secondsSince1970);
    std::tm calendar{};
    if (!localtime_r(&time, &calendar))
        return QString();
    char buffer[256];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format.constData(), &calendar);
    if (length == 0)
        return QString();
    return QString::fromUtf8(buffer, qsizetype(length));
}
