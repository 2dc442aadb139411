#pragma once

// The translation helpers the sources of the document framework share.

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

inline QString DocumentText(const char* text, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("TDocument", text, disambiguation);
}

inline QString ProjectText(const char* text)
{
    return QCoreApplication::translate("TProject", text);
}

inline QString ContextText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}
