#pragma once

// Every command and menu of the program is declared once, in a constant
// table of descriptor records compiled into the program. At start-up the
// tables are registered into one process-wide index keyed by the command
// key; everything else about a command (its germ, its actions, its default
// shortcut, its availability) starts from a look-up here. The index holds
// the records' addresses, never copies. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtGui/QKeySequence>

#include <cstdint>

// One record; a null key ends a table. Strings are UTF-8 (or Latin-1)
// literals; a null string means the field is absent.
struct TCommandDescriptor
{
    const char* key;
    const char* parameterText; // ">" variants only: the variant's parameter
    uint32_t context;          // decides availability and shortcut scope
    uint32_t category;         // 0xFFFFFFFF: listed under no category
    int32_t categoryNumber;    // -1: no number
    const char* exclusiveGroup;
    const char* translationContext; // null: "Menu" for menus, else "Command"
    const char* text;
    const char* iconText;
    const char* toolTip;
    const char* statusTip;
    const char* whatsThis;
    const char* icon;
    uint32_t defaultKeys[4]; // Qt key combinations; 0 ends the sequence
    uint64_t options;        // ActionOption bits
    uint32_t reserved;       // carried for the command's owner, unread here
};

// The option bits of a record, as the action framework reads them.
namespace ActionOption {
enum : uint64_t {
    Menu = 0x2,                   // texts translated under "Menu"
    Checkable = 0x4,              // checked state reported by the handler
    CheckableWithState = 0x8,     // the handler takes the new checked state
    Forwarded = 0x10,             // the window chooses the target when it runs
    ActiveDocUpdate = 0x20,       // updated on signalActiveDocChange
    NewDocTypeUpdate = 0x40,      // updated on signalNewDocType
    Hardwired = 0x80,             // with FixedShortcut: hardwired
    FixedShortcut = 0x200,        // the default shortcut is not editable
    QueuedHandler = 0x800,        // the handler runs after the triggering event
    PresetData = 0x1000,          // the action's data is a preset path
    Parameterised = 0x2000,       // has ">" variants or ":" custom actions
    Developer = 0x4000,           // only while "DeveloperUi" is on
    UpdateAfterExecution = 0x8000,
    NotifyUpdatedAtOnce = 0x10000,
    NotifyUpdatedLater = 0x20000,
    ToggleMessage = 0x40000,      // temporary activated/deactivated message
    MainWindowTarget = 0x80000,
    Global = 0x100000,            // always in the main window's registry
    CreatedDisabled = 0x200000,
    InformerMenuRole = 0x400000,
    InformerTextHook = 0x800000,
    Bold = 0x1000000,
    Utf8Texts = 0x2000000,        // texts are not translated
    Invisible = 0x4000000,
    InformerCreationHook = 0x8000000,
    NumericPadFamily = 0x10000000,
    RegistryIcon = 0x80000000,    // the icon is the registry's existing action's
};
} // namespace ActionOption

// Registers the records from the first up to the one with a null key; a key
// registered before is replaced (the last registration wins).
void RegisterActionDescriptors(const TCommandDescriptor* table);
// One record that lives as long as the process.
void RegisterActionDescriptor(const TCommandDescriptor& record);
// Exact look-up.
const TCommandDescriptor* FindActionDescriptor(const TActionKey& key);
// The look-up of every other part: a custom action's key ("base:parameter")
// is looked up by its base.
const TCommandDescriptor* GetActionDescriptor(const TActionKey& key);
// 0 for a key without record (warned once per process).
uint32_t GetActionContext(const TActionKey& key);
// Both Hardwired and FixedShortcut; false without record.
bool IsActionShortcutFixed(const TActionKey& key);
// The record's default key sequence; empty when its first code is 0.
QKeySequence DefaultKeySequence(const TCommandDescriptor& descriptor);
// Every registered record, in no particular order.
QList<const TCommandDescriptor*> AllActionDescriptors();
