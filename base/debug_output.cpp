#include "base/debug_output.h"

#include <QtCore/QtGlobal>

namespace Halvorn {

void debugOutput(const char* text)
{
    qDebug("%s", text ? text : "");
}

} // namespace Halvorn
