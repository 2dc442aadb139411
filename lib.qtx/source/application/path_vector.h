#pragma once

#include "foundation/paths/path.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>

using TPathVector = QList<TPath>;
Q_DECLARE_METATYPE(TPathVector)
