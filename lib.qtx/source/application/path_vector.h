#pragma once

#include "foundation/threads_files/path.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>

using TPathVector = QList<TPath>;
Q_DECLARE_METATYPE(TPathVector)
