#include "lib.qtx/source/style/menus/menu_configuration.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QSet>

#include <cstring>

namespace {

TObject* MakeMenuItemOption(const TAny&, int32_t, const char*)
{
    return new TMenuItemOption;
}

void ReadMenuConfigurationGroup(TArchiveDeserializer& reader)
{
    ReadMenuConfiguration(reader);
}

[[maybe_unused]] TAutoSetting& gMenuConfigurationGroup = MenuConfigurationGroup();

// A record without a key never matches, and a second record of the same
// keys would never be found: both are dropped after reading.
void DropUnusableMenuItemOptions()
{
    TFlexHashMap<TMenuItemOption>& map = MenuItemOptions();
    QSet<QPair<QByteArray, QByteArray>> seen;
    for (TMenuItemOption* option = map.firstMember(); option;) {
        TMenuItemOption* next = TFlexHashMap<TMenuItemOption>::nextMember(option);
        const QPair<QByteArray, QByteArray> keys(option->menuKey, option->entryKey);
        if (option->menuKey.isEmpty() || option->entryKey.isEmpty() || seen.contains(keys))
            map.removeAndDelete(option);
        else
            seen.insert(keys);
        option = next;
    }
}

// A declared command has a germ built from a descriptor.
bool IsMenuEntryActionDeclared(const QByteArray& key)
{
    const TAction::TGerm* germ = GetActionGerm(key);
    return germ && germ->descriptor;
}

} // namespace

TMenuItemOption::TMenuItemOption(const QByteArray& menuKey, const QByteArray& entryKey, int flags)
    : menuKey(menuKey)
    , entryKey(entryKey)
    , flags(flags)
{
}

TMenuItemOption::TMenuItemOption(const TMenuItemOption& other)
    : THashableElement()
    , menuKey(other.menuKey)
    , entryKey(other.entryKey)
    , flags(other.flags)
{
}

TMenuItemOption::~TMenuItemOption() = default;

int32_t TMenuItemOption::obj_compare(const TObject& other, int64_t) const
{
    const auto& option = static_cast<const TMenuItemOption&>(other);
    if (const int byMenu = std::strcmp(menuKey.constData(), option.menuKey.constData()); byMenu != 0)
        return byMenu;
    return std::strcmp(entryKey.constData(), option.entryKey.constData());
}

TObject* TMenuItemOption::obj_createClone(int64_t) const
{
    return new TMenuItemOption(*this);
}

uint64_t TMenuItemOption::obj_getHashedValue() const
{
    return qHash(entryKey, 0) ^ qHash(menuKey, 0);
}

void TMenuItemOption::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeCString(menuKey, "mkn");
    writer.writeCString(entryKey, "akn");
    writer.writeInt(flags, "fla");
}

bool TMenuItemOption::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    menuKey = reader.readCString(menuKey, "mkn");
    entryKey = reader.readCString(entryKey, "akn");
    flags = reader.readInt(flags, "fla");
    return true;
}

TFlexHashMap<TMenuItemOption>& MenuItemOptions()
{
    static TFlexHashMap<TMenuItemOption> map(0, 1, &MakeMenuItemOption);
    return map;
}

TAutoSetting& MenuConfigurationGroup()
{
    static TAutoSetting group(102, "Menus", &ReadMenuConfigurationGroup, &WriteMenuConfiguration, "Menus",
                              QStringLiteral("Preferences/Menus.dat"), "Menu configuration",
                              TAutoSetting::LoadAtStart | TAutoSetting::BinaryFile);
    return group;
}

bool ReadMenuConfiguration(TArchiveDeserializer& reader)
{
    // The list reader stops at the first missing record, so a damaged count
    // costs at most one look past the last record.
    const bool exists = MenuItemOptions().readState(reader, "sta");
    DropUnusableMenuItemOptions();
    return exists;
}

void WriteMenuConfiguration(TArchiveSerializer& writer)
{
    MenuItemOptions().writeState(writer, "sta");
}

uint32_t GetMenuItemFlags(const QByteArray& menuKey, const QByteArray& entryKey, uint32_t defaultFlags)
{
    uint32_t result = defaultFlags;
    if (menuKey.isEmpty() || entryKey.isEmpty())
        return result;
    const TMenuItemOption probe(menuKey, entryKey, 0);
    if (const TMenuItemOption* option = MenuItemOptions().find(probe))
        result = (result & ~kMenuItemConfigurableBits) | (uint32_t(option->flags) & kMenuItemConfigurableBits);
    if (!(result & kMenuItemSeparatorBit) && !IsMenuEntryActionDeclared(entryKey))
        result |= kMenuItemNotForCommandBarsBit;
    return result;
}

TMenuItemOption* FindOrAddMenuItemOption(const QByteArray& menuKey, const TMenuItemNode& node)
{
    const TMenuItemOption probe(menuKey, node.key, 0);
    if (TMenuItemOption* option = MenuItemOptions().find(probe))
        return option;
    MenuConfigurationGroup().modified = true;
    return MenuItemOptions().insert(new TMenuItemOption(menuKey, node.key, int(node.flags)));
}

void SaveMenuConfiguration()
{
    MenuConfigurationGroup().save(true, nullptr);
}
