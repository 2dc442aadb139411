#include "lib.qtx/source/actions/command_descriptor.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QHash>

namespace {

using TDescriptorIndex = QHash<QByteArray, const TCommandDescriptor*>;

TDescriptorIndex& Index()
{
    static TDescriptorIndex index;
    return index;
}

} // namespace

void RegisterActionDescriptors(const TCommandDescriptor* table)
{
    if (!table)
        return;
    TDescriptorIndex& index = Index();
    for (const TCommandDescriptor* record = table; record->key; ++record)
        index.insert(QByteArray(record->key), record);
}

void RegisterActionDescriptor(const TCommandDescriptor& record)
{
    if (record.key)
        Index().insert(QByteArray(record.key), &record);
}

const TCommandDescriptor* FindActionDescriptor(const TActionKey& key)
{
    return Index().value(key, nullptr);
}

const TCommandDescriptor* GetActionDescriptor(const TActionKey& key)
{
    return FindActionDescriptor(ActionKeyBase(key));
}

uint32_t GetActionContext(const TActionKey& key)
{
    if (const TCommandDescriptor* descriptor = GetActionDescriptor(key))
        return descriptor->context;
    static bool warned = false;
    if (!warned) {
        warned = true;
        qCWarning(LogNoGoZone).noquote() << MakeFunctionLineText("GetActionContext", 911);
    }
    return 0;
}

bool IsActionShortcutFixed(const TActionKey& key)
{
    const TCommandDescriptor* descriptor = GetActionDescriptor(key);
    constexpr uint64_t bits = ActionOption::Hardwired | ActionOption::FixedShortcut;
    return descriptor && (descriptor->options & bits) == bits;
}

QKeySequence DefaultKeySequence(const TCommandDescriptor& descriptor)
{
    const uint32_t* keys = descriptor.defaultKeys;
    if (keys[0] == 0)
        return {};
    return QKeySequence(int(keys[0]), int(keys[1]), int(keys[2]), int(keys[3]));
}

QList<const TCommandDescriptor*> AllActionDescriptors()
{
    return Index().values();
}
