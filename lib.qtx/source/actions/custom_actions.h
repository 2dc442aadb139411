#pragma once

// Custom actions: commands the user makes at run time by binding a
// parameter (a preset file) to a parameterised command, so that the preset
// gets its own shortcut and menu entry. Their key is the command's key, ":"
// and the encoded parameter. They are kept in one process-wide store, read
// and written with the settings group "Actions" in
// "Preferences/CustomActions2.dat". Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <cstdint>

class QObject;
class TAction;
class TActionRegistry;
class TArchiveDeserializer;
class TArchiveSerializer;
struct TCommandDescriptor;

struct TCustomActionRecord
{
    TActionKey baseKey; // without any ">" part
    TActionKey key;     // always the base key, ":" and the encoded parameter
    int32_t group = 0;  // 10 for presets turned into commands
    int32_t subgroup = -1;
    int32_t spare = 0;  // not stored
    bool factory = false; // made by the program itself; never kept in the file
    QVariant parameter;
};

// Creates the TAction of a descriptor for a registry in place of a plain
// TAction (the numeric-pad commands have their own).
class IActionFactory
{
public:
    virtual ~IActionFactory() = default;
    virtual TAction* createAction(TActionRegistry* registry, QObject* parent, const TCommandDescriptor* descriptor) = 0;
};

const TCustomActionRecord* FindCustomAction(const TActionKey& key);
// -1 for a key that is not a custom action.
int32_t CustomActionSubgroup(const TActionKey& key);
// The parameter text without "%factory%", outer slashes and the suffix.
QString CustomActionDisplayName(const TCustomActionRecord& record);
// The stored records in the store's order.
QList<TCustomActionRecord> AllCustomActions();
// Inserts (or replaces) a record under its recomputed key.
void StoreCustomAction(TCustomActionRecord record);
void ClearCustomActions();
// Writes the "Actions" group at once.
void SaveCustomActions();

// The group's callbacks: the section "sta" with "cnt", then "key" i and
// the record in the section "val" i. An empty store writes nothing; reading
// drops the records the program made itself.
bool ReadCustomActions(TArchiveDeserializer& reader);
void WriteCustomActions(TArchiveSerializer& writer);

// The link a preset box keeps to the command of its presets.
struct TPresetCommandBinding
{
    TActionKey commandKey;            // the parameterised command ("ActExplicitBleepCensor")
    TActionRegistry* registry = nullptr;
    TActionKey menuKey;               // rebuilt after a preset got a shortcut
    TActionKey registryName;          // registries that get the new custom action too
    TActionKey secondMenuKey;
    int32_t options = 0;              // for the shortcut editor (23 in the processing dialogs)
    int32_t second = 0;
};
