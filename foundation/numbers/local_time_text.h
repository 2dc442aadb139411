#pragma once

// A moment as local calendar text through a strftime pattern.

#include <QtCore/QString>

#include <cstdint>

// secondsSince1970 in local time, formatted with pattern ("%B %d, %Y");
// trailing "%" characters are ignored. Empty when the time cannot be
// converted or the text does not fit 255 bytes. Any thread.
QString FormatLocalTime(int64_t secondsSince1970, const char* pattern);
