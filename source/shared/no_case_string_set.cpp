#include "source/shared/no_case_string_set.h"

#include <QtCore/QChar>

uint64_t HashNoCase(QStringView text) noexcept
{
    uint64_t hash = 0;
    for (QChar c : text)
        hash = hash * 31 + c.toUpper().unicode();
    return hash;
}
