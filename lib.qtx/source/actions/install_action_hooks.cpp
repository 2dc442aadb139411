#include "lib.qtx/source/actions/install_action_hooks.h"

#include "lib.qtx/source/actions/command_tables.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtGui/QKeySequence>

#include <deque>

namespace {

// Records made for commands of the application's table that the sixth
// table lacks; they live as long as the process, like the tables.
std::deque<TCommandDescriptor>& ConvertedRecords()
{
    static std::deque<TCommandDescriptor> records;
    return records;
}

TCommandDescriptor ConvertRecord(const TActionDescriptor& source)
{
    TCommandDescriptor record{};
    record.key = source.key;
    record.context = 0x200;
    record.categoryNumber = -1;
    record.text = source.title;
    record.iconText = source.alternativeTitle;
    record.toolTip = source.toolTip;
    record.icon = source.iconName;
    record.options = source.flags;
    if (source.shortcut) {
        const QKeySequence sequence = QKeySequence::fromString(QString::fromLatin1(source.shortcut),
                                                                QKeySequence::PortableText);
        for (int i = 0; i < sequence.count() && i < 4; ++i)
            record.defaultKeys[i] = uint32_t(sequence[i].toCombined());
    }
    return record;
}

void RegisterFrameworkTable(const TActionDescriptor* table)
{
    RegisterActionDescriptors(kCommandTable6);
    if (!table)
        return;
    std::deque<TCommandDescriptor>& converted = ConvertedRecords();
    for (const TActionDescriptor* source = table; source->key; ++source) {
        if (FindActionDescriptor(QByteArray(source->key)))
            continue;
        converted.push_back(ConvertRecord(*source));
        RegisterActionDescriptor(converted.back());
    }
}

} // namespace

void InstallActionHooks()
{
    TGuiHooks& hooks = GuiHooks();
    hooks.registerActionTable = &RegisterFrameworkTable;
    hooks.triggerShortcutInWindow = [](const QKeySequence& sequence, QWidget* window) {
        return TriggerShortcutInWindow(sequence, window);
    };
    hooks.postRemappedKeyEvent = &PostRemappedKeyEvent;
}
