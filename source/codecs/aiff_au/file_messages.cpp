#include "source/codecs/aiff_au/file_messages.h"

#include "foundation/system/exception.h"

#include <QtCore/QCoreApplication>

QString DamagedDataText()
{
    return QCoreApplication::translate(
        "QFile", "This Audio File seems to contain corrupted or damaged data. It can not be opened. Most probably, the "
                 "application that created this file is responsible. For security reasons, $APP_NAME$ will not open a "
                 "file that is not perfectly formatted.");
}

QString NoDataText()
{
    return QCoreApplication::translate(
        "QFile", "This Audio File seems to be corrupted. No data could be found in the file. Most probably, the "
                 "application that created this file is responsible. For security reasons, $APP_NAME$ will not open a "
                 "file that is not perfectly formatted.");
}

QString AiffWrongFormatText()
{
    return QCoreApplication::translate(
        "QFile", "There seems to be something wrong with the format of this AIFF file. It can not be opened. Most "
                 "probably, the application that created this file is responsible. For security reasons, $APP_NAME$ "
                 "will not open a file that is not perfectly formatted.");
}

QString AuWrongFormatText()
{
    return QCoreApplication::translate(
        "QFile", "There seems to be something wrong with the format of this AU file. It can not be opened. Most "
                 "probably, the application that created this file is responsible. For security reasons, $APP_NAME$ "
                 "will not open a file that is not perfectly formatted.");
}

QString NotSupportedForReadingText()
{
    return QCoreApplication::translate("QFile",
                                       "This file has a format that is not currently supported by $APP_NAME$ for reading.");
}

QString NotSupportedForWritingText()
{
    return QCoreApplication::translate("QFile",
                                       "This file has a format that is not currently supported by $APP_NAME$ for writing.");
}

void RaiseFileMessage(const QString& message)
{
    RaiseException(TErrorPolicy{}, message, 0);
    throw TException(message, 0); // not reached: the throwing policy throws
}
