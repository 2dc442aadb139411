#include "lib.qtx/source/documents/project/project_ids.h"

#include <mutex>

namespace {

template <typename Id>
void RegisterIdType(const char* name)
{
    qRegisterMetaType<Id>(name);
    QMetaType::registerConverter<Id, qint64>([](const Id& id) { return qint64(id.value()); });
    QMetaType::registerConverter<qint64, Id>([](const qint64& value) { return Id(value); });
}

} // namespace

void RegisterProjectIdTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterIdType<TFileGroupId>("TFileGroupId");
        RegisterIdType<TFileItemId>("TFileItemId");
    });
}
