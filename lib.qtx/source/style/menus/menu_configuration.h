#pragma once

// The menu configuration: which entries of the seeded menus the user hid
// and which also appear in a command bar. One option per pair of menu key
// and entry key holds the entry's configured flag bits; the options live in
// one process-wide map, stored in "Preferences/Menus.dat". Main thread only.

#include "foundation/containers/flex_hash_map.h"

#include <QtCore/QByteArray>

#include <cstdint>

class TAutoSetting;
class TFlexHashMapImp;
struct TMenuItemNode;

// The flag bits an option carries: hidden, tear-off, default entry, three
// bits carried unread, command bar.
inline constexpr uint32_t kMenuItemConfigurableBits = 0x27e0000;
inline constexpr uint32_t kMenuItemHiddenBit = 0x20000;
inline constexpr uint32_t kMenuItemCommandBarBit = 0x2000000;
inline constexpr uint32_t kMenuItemSeparatorBit = 0x200;
inline constexpr uint32_t kMenuItemNotForCommandBarsBit = 0x8;

class TMenuItemOption : public THashableElement
{
public:
    TMenuItemOption() = default;
    TMenuItemOption(const QByteArray& menuKey, const QByteArray& entryKey, int flags);
    TMenuItemOption(const TMenuItemOption& other);
    ~TMenuItemOption() override;

    int32_t obj_compare(const TObject& other, int64_t context) const override;
    TObject* obj_createClone(int64_t context) const override;
    uint64_t obj_getHashedValue() const override;
    void obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const override;
    bool obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key) override;

    QByteArray menuKey;
    QByteArray entryKey;
    int flags = 0;
};

// The process-wide option map; it owns its options.
TFlexHashMap<TMenuItemOption>& MenuItemOptions();
// The settings group "Menus", kept in "Preferences/Menus.dat".
TAutoSetting& MenuConfigurationGroup();

// The default flags with the configured bits of the option of both keys,
// and the bit 0x8 for an entry that is neither a separator nor a declared
// command. Empty keys give the defaults back.
uint32_t GetMenuItemFlags(const QByteArray& menuKey, const QByteArray& entryKey, uint32_t defaultFlags);
// The option of the menu key and the node's key, made from the node's
// default flags when there is none.
TMenuItemOption* FindOrAddMenuItemOption(const QByteArray& menuKey, const TMenuItemNode& node);
void SaveMenuConfiguration();

// The map's archive form under "sta". Reading replaces the map; damaged or
// duplicate records are dropped. Whether the section was there.
bool ReadMenuConfiguration(TArchiveDeserializer& reader);
void WriteMenuConfiguration(TArchiveSerializer& writer);
