#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"
#include "lib.qtx/source/actions/application_services.h"
#include "lib.qtx/source/actions/command_descriptor.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/actions/shortcuts/midi_shortcuts.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <cstring>

namespace {

constexpr int kTableBuckets = 100;

TObject* MakeKeyShortcut(const TAny&, int32_t, const char*)
{
    return new TKeyShortcut;
}

TFlexHashMap<TKeyShortcut>& Table()
{
    static TFlexHashMap<TKeyShortcut> table(kTableBuckets, 1, &MakeKeyShortcut);
    return table;
}

QSet<TActionKey>& FactorySet()
{
    static QSet<TActionKey> keys;
    return keys;
}

void ReadKeyShortcutGroup(TArchiveDeserializer& reader)
{
    ReadKeyShortcuts(reader);
}

TAutoSetting& KeyShortcutsGroup()
{
    static TAutoSetting group(102, "KeyShortcuts", &ReadKeyShortcutGroup, &WriteKeyShortcuts, "KeyShortcuts",
                              QStringLiteral("Preferences/KeyShortcuts.dat"), "Key shortcuts",
                              TAutoSetting::LoadAtStart | TAutoSetting::SaveAtExit | TAutoSetting::BinaryFile);
    return group;
}

[[maybe_unused]] TAutoSetting& gKeyShortcutsGroup = KeyShortcutsGroup();

void MarkModified()
{
    KeyShortcutsGroup().modified = true;
}

TKeyShortcut* FindEntry(const TActionKey& key)
{
    const TKeyShortcut probe(key);
    return Table().find(probe);
}

std::array<int32_t, 4> DefaultCodes(const TCommandDescriptor& descriptor)
{
    return {int32_t(descriptor.defaultKeys[0]), int32_t(descriptor.defaultKeys[1]),
            int32_t(descriptor.defaultKeys[2]), int32_t(descriptor.defaultKeys[3])};
}

// Drops entries without key and every later entry of a key already seen, as
// a damaged or edited file may hold them.
void RemoveDuplicates()
{
    TFlexHashMap<TKeyShortcut>& table = Table();
    QSet<TActionKey> seen;
    for (TKeyShortcut* entry = table.firstMember(); entry;) {
        TKeyShortcut* next = TFlexHashMap<TKeyShortcut>::nextMember(entry);
        if (entry->actionKey.isEmpty() || seen.contains(entry->actionKey))
            table.removeAndDelete(entry);
        else
            seen.insert(entry->actionKey);
        entry = next;
    }
}

bool TriggerInWidget(const QKeySequence& sequence, QWidget* widget)
{
    for (QAction* candidate : widget->actions()) {
        auto* own = qobject_cast<TAction*>(candidate);
        if (own && own->isEnabled() && own->shortcuts().contains(sequence)) {
            own->trigger();
            return true;
        }
    }
    for (QObject* child : widget->children()) {
        if (child->isWidgetType() && TriggerInWidget(sequence, static_cast<QWidget*>(child)))
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- TKeyShortcut

TKeyShortcut::TKeyShortcut(const TActionKey& key)
    : actionKey(key)
{
}

TKeyShortcut::TKeyShortcut(const TKeyShortcut& other)
    : THashableElement()
    , actionKey(other.actionKey)
    , keys(other.keys)
    , isFactoryDefault(other.isFactoryDefault)
    , isEditable(other.isEditable)
{
}

TKeyShortcut& TKeyShortcut::operator=(const TKeyShortcut& other)
{
    actionKey = other.actionKey;
    keys = other.keys;
    isFactoryDefault = other.isFactoryDefault;
    isEditable = other.isEditable;
    return *this;
}

TKeyShortcut::~TKeyShortcut() = default;

QKeySequence TKeyShortcut::sequence() const
{
    if (keys[0] == 0)
        return {};
    return QKeySequence(keys[0], keys[1], keys[2], keys[3]);
}

int32_t TKeyShortcut::obj_compare(const TObject& other, int64_t) const
{
    const auto& shortcut = static_cast<const TKeyShortcut&>(other);
    return std::strcmp(actionKey.constData(), shortcut.actionKey.constData());
}

TObject* TKeyShortcut::obj_createClone(int64_t) const
{
    return new TKeyShortcut(*this);
}

uint64_t TKeyShortcut::obj_getHashedValue() const
{
    return qHash(actionKey, 0);
}

bool TKeyShortcut::obj_isStorable() const
{
    if (!isEditable)
        return false;
    if (hasStroke())
        return !isFactoryDefault;
    return HasFactoryKeyShortcut(actionKey);
}

void TKeyShortcut::obj_writeState(TArchiveSerializer& writer, const TArchiveKey& key) const
{
    const TArchiveWriteSection section(writer, key);
    writer.writeString(QString::fromUtf8(actionKey), "akn");
    for (int i = 0; i < 4; ++i)
        writer.writeInt(keys[i], TArchiveKey("ev", i));
}

bool TKeyShortcut::obj_restoreState(TArchiveDeserializer& reader, const TArchiveKey& key)
{
    const TArchiveReadSection section(reader, key);
    if (!section.exists())
        return false;
    actionKey = reader.readString(QString::fromUtf8(actionKey), "akn").toUtf8();
    for (int i = 0; i < 4; ++i)
        keys[i] = reader.readInt(0, TArchiveKey("ev", i));
    // Strokes are packed from the first; anything after a 0 is dropped.
    for (int i = 1; i < 4; ++i) {
        if (keys[i - 1] == 0)
            keys[i] = 0;
    }
    isFactoryDefault = false;
    isEditable = true;
    return true;
}

// ---------------------------------------------------------------- the table

bool FindKeyShortcut(const TActionKey& key, TKeyShortcut& out)
{
    const TKeyShortcut* entry = FindEntry(key);
    if (!entry)
        return false;
    out = *entry;
    return true;
}

bool StoreKeyShortcut(const TKeyShortcut& candidate)
{
    TFlexHashMap<TKeyShortcut>& table = Table();
    TKeyShortcut* entry = FindEntry(candidate.actionKey);
    if (entry) {
        if (!candidate.hasStroke() && !HasFactoryKeyShortcut(candidate.actionKey)) {
            table.removeAndDelete(entry);
            MarkModified();
            return true;
        }
        if (candidate.sameKeys(*entry))
            return false;
        *entry = candidate;
        entry->isFactoryDefault = false;
        if (const TCommandDescriptor* descriptor = GetActionDescriptor(candidate.actionKey))
            entry->isFactoryDefault = DefaultCodes(*descriptor) == entry->keys;
        MarkModified();
        return true;
    }
    if (!candidate.hasStroke())
        return false;
    table.insert(new TKeyShortcut(candidate));
    MarkModified();
    return true;
}

bool RemoveKeyShortcut(const TActionKey& key)
{
    TKeyShortcut* entry = FindEntry(key);
    if (!entry)
        return false;
    if (HasFactoryKeyShortcut(key)) {
        entry->keys = {};
        entry->isFactoryDefault = false;
    } else {
        Table().removeAndDelete(entry);
    }
    MarkModified();
    return true;
}

bool HasFactoryKeyShortcut(const TActionKey& key)
{
    return FactorySet().contains(key);
}

void MarkFactoryKeyShortcut(const TActionKey& key)
{
    FactorySet().insert(key);
}

bool RegisterFactoryKeyShortcut(const TActionKey& key, const std::array<int32_t, 4>& defaults, bool editable,
                                std::array<int32_t, 4>& codes)
{
    if (defaults[0] == 0) {
        codes = {};
        return false;
    }
    TKeyShortcut entry(key);
    entry.keys = defaults;
    entry.isFactoryDefault = true;
    entry.isEditable = editable;
    MarkFactoryKeyShortcut(key);
    // A factory entry alone is never written, so it leaves the file as it is.
    const bool fresh = FindEntry(key) == nullptr;
    const bool wasModified = KeyShortcutsGroup().modified;
    StoreKeyShortcut(entry);
    if (fresh)
        KeyShortcutsGroup().modified = wasModified;
    codes = defaults;
    return true;
}

bool ResetKeyShortcutToFactory(const TActionKey& key)
{
    bool changed = false;
    if (TKeyShortcut* entry = FindEntry(key)) {
        if (entry->isFactoryDefault)
            return false;
        Table().removeAndDelete(entry);
        MarkModified();
        changed = true;
    }
    if (const TCommandDescriptor* descriptor = GetActionDescriptor(key)) {
        std::array<int32_t, 4> codes{};
        const bool editable = !(descriptor->options & ActionOption::FixedShortcut);
        if (RegisterFactoryKeyShortcut(QByteArray(descriptor->key), DefaultCodes(*descriptor), editable, codes))
            changed = true;
    }
    return changed;
}

TActionKey FindKeyShortcutConflict(const TKeyShortcut& candidate, bool* editable)
{
    if (!candidate.hasStroke())
        return {};
    const uint32_t candidateContext = GetActionContext(candidate.actionKey);
    TActionRegistry* candidateRegistry = nullptr;
    FindActionInAnyRegistry(candidate.actionKey, &candidateRegistry);

    auto conflicts = [&](const TActionKey& other) {
        if (!ActionServices::ActionContextsOverlap(candidateContext, GetActionContext(other)))
            return false;
        TActionRegistry* otherRegistry = nullptr;
        FindActionInAnyRegistry(other, &otherRegistry);
        return !(candidateRegistry && otherRegistry && candidateRegistry != otherRegistry
                 && (candidateRegistry->kind() & TActionRegistry::OwnShortcutScope));
    };

    const TFlexHashMap<TKeyShortcut>& table = Table();
    for (const TKeyShortcut* entry = table.firstMember(); entry;
         entry = TFlexHashMap<TKeyShortcut>::nextMember(entry)) {
        if (entry->actionKey == candidate.actionKey || !entry->sameKeys(candidate))
            continue;
        if (!conflicts(entry->actionKey))
            continue;
        if (editable)
            *editable = entry->isEditable;
        return entry->actionKey;
    }
    // Commands whose actions are not built yet have no entry; their
    // default keys count all the same.
    for (const TCommandDescriptor* descriptor : AllActionDescriptors()) {
        const TActionKey key(descriptor->key);
        if (key == candidate.actionKey || DefaultCodes(*descriptor) != candidate.keys || FindEntry(key))
            continue;
        if (!conflicts(key))
            continue;
        if (editable)
            *editable = !(descriptor->options & ActionOption::FixedShortcut);
        return key;
    }
    return {};
}

bool GetKeyShortcutFlags(const TActionKey& key, bool* editable, bool* factory)
{
    const TKeyShortcut* entry = FindEntry(key);
    if (editable)
        *editable = entry ? entry->isEditable : true;
    if (factory)
        *factory = entry ? entry->isFactoryDefault : false;
    return entry != nullptr;
}

QString GetKeyShortcutText(const TActionKey& key)
{
    const TKeyShortcut* entry = FindEntry(key);
    if (!entry)
        return {};
    QString text;
    for (int32_t code : entry->keys) {
        if (code == 0)
            break;
        if (!text.isEmpty())
            text += ActionServices::ThenSeparator();
        text += GetKeyEventName(code, false, nullptr);
    }
    return text;
}

void SaveKeyShortcuts()
{
    KeyShortcutsGroup().save(true, nullptr);
}

void SaveChangedShortcuts(int changeMask)
{
    if (changeMask & 0x1)
        SaveKeyShortcuts();
    if (changeMask & 0x2) {
        if (const auto& save = ActionUiHooks().saveKeywordList)
            save();
    }
    if (changeMask & 0x4)
        SaveMidiShortcuts();
}

bool TriggerShortcutInWindow(const QKeySequence& sequence, QWidget* window)
{
    return window && !sequence.isEmpty() && TriggerInWidget(sequence, window);
}

QList<TKeyShortcut> AllKeyShortcuts()
{
    QList<TKeyShortcut> entries;
    const TFlexHashMap<TKeyShortcut>& table = Table();
    for (const TKeyShortcut* entry = table.firstMember(); entry;
         entry = TFlexHashMap<TKeyShortcut>::nextMember(entry))
        entries.append(*entry);
    return entries;
}

void ClearKeyShortcuts()
{
    Table().clear();
}

void ReadKeyShortcuts(TArchiveDeserializer& reader)
{
    Table().readState(reader, "sta");
    RemoveDuplicates();
}

void WriteKeyShortcuts(TArchiveSerializer& writer)
{
    Table().writeState(writer, "sta");
}

// ---------------------------------------------------------------- TShortcutWithOverride

TShortcutWithOverride::TShortcutWithOverride(QObject* parent, std::function<void()> callback)
    : QObject(parent)
    , m_callback(std::move(callback))
{
}

bool TShortcutWithOverride::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != m_key)
        return false;
    event->accept();
    if (type == QEvent::KeyPress)
        m_callback();
    return true;
}
