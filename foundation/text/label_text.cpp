#include "foundation/text/label_text.h"

#include <QtCore/QCoreApplication>

QString LabelValueText(const QString& a, const QString& b)
{
    return QCoreApplication::translate("General", "%1: %2").arg(a, b);
}
