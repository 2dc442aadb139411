#pragma once

// The registered settings group of a name, and its values written to an
// archive and read back: the round trips of the groups' tests.

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QByteArray>

// The registered group of that name, or null.
inline TAutoSetting* FindAutoSettingGroup(const char* name)
{
    TFlexList<TAutoSetting>* groups = AutoSettingList();
    for (TAutoSetting* group = groups ? groups->head() : nullptr; group; group = TFlexList<TAutoSetting>::next(group)) {
        if (group->name == name)
            return group;
    }
    return nullptr;
}

// The group's section as its writer makes it (a binary archive).
inline QByteArray WrittenGroup(TAutoSetting& group)
{
    TArchiveSerializer writer(0, QByteArrayLiteral("GlobalObjects"));
    group.write(writer);
    return writer.data();
}

// The group reads the bytes (also damaged ones, which read as empty).
inline void ReadGroup(TAutoSetting& group, const QByteArray& bytes)
{
    TArchiveDeserializer reader(0, bytes, false, false);
    group.read(reader);
}
