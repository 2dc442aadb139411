#pragma once

// The messages the AIFF and AU header readers and writers raise, translated
// under "QFile": the application's standard file messages and the
// format-specific ones.

#include <QtCore/QString>

// "This Audio File seems to contain corrupted or damaged data. ..."
QString DamagedDataText();
// "This Audio File seems to be corrupted. No data could be found in the file. ..."
QString NoDataText();
// "There seems to be something wrong with the format of this AIFF file. ..."
QString AiffWrongFormatText();
// "There seems to be something wrong with the format of this AU file. ..."
QString AuWrongFormatText();
// "This file has a format that is not currently supported by $APP_NAME$ for reading."
QString NotSupportedForReadingText();
// "... for writing."
QString NotSupportedForWritingText();

// Raises TException with the message (the throwing policy).
[[noreturn]] void RaiseFileMessage(const QString& message);
