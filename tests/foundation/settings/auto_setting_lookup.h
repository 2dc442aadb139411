#pragma once

#include "foundation/settings/auto_setting.h"

#include <QtCore/QByteArrayView>

// The registered group of that name, or null.
inline TAutoSetting* FindAutoSetting(QByteArrayView name)
{
    for (TAutoSetting* g = AutoSettingList() ? AutoSettingList()->head() : nullptr; g;
         g = TFlexList<TAutoSetting>::next(g)) {
        if (g->name == name)
            return g;
    }
    return nullptr;
}
