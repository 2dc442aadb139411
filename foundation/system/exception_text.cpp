#include "foundation/system/exception_text.h"

#include "foundation/system/exception.h"

#include <exception>

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const TException& exception) {
        return exception.message.isEmpty() ? QStringLiteral("(untitled exception)") : exception.message;
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("(unknown exception)");
    }
}
