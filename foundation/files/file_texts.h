#pragma once

// Error texts of the file classes, translated under the context Qt uses for
// its own file messages.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

inline QString FileText(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}
