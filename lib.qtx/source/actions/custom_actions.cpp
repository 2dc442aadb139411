#include "lib.qtx/source/actions/custom_actions.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/action_ui_hooks.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_qt_values.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"

#include <QtCore/QMap>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace {

// Ordered by key, so the file reads the same from run to run.
using TCustomActionStore = QMap<TActionKey, TCustomActionRecord>;

TCustomActionStore& Store()
{
    static TCustomActionStore store;
    return store;
}

void ReadCustomActionGroup(TArchiveDeserializer& reader)
{
    ReadCustomActions(reader);
}

TAutoSetting& ActionsGroup()
{
    static TAutoSetting group(102, "Actions", &ReadCustomActionGroup, &WriteCustomActions, "CustomActions",
                              QStringLiteral("Preferences/CustomActions2.dat"), "Custom actions",
                              TAutoSetting::LoadAtStart | TAutoSetting::SaveAtExit | TAutoSetting::BinaryFile);
    return group;
}

[[maybe_unused]] TAutoSetting& gActionsGroup = ActionsGroup();

TCustomActionRecord& Insert(TCustomActionRecord record)
{
    record.key = MakeParameterisedActionKey(record.baseKey, record.parameter);
    const TActionKey key = record.key;
    return Store().insert(key, std::move(record)).value();
}

} // namespace

const TCustomActionRecord* FindCustomAction(const TActionKey& key)
{
    const TCustomActionStore& store = Store();
    const auto it = store.constFind(key);
    return it == store.cend() ? nullptr : &it.value();
}

int32_t CustomActionSubgroup(const TActionKey& key)
{
    const TCustomActionRecord* record = FindCustomAction(key);
    return record ? record->subgroup : -1;
}

QString CustomActionDisplayName(const TCustomActionRecord& record)
{
    QString name = ActionKeyParameterText(record.key);
    name.remove(QLatin1String("%factory%"));
    qsizetype begin = 0;
    qsizetype end = name.size();
    auto isSlash = [](QChar c) { return c == u'/' || c == u'\\'; };
    while (begin < end && isSlash(name[begin]))
        ++begin;
    while (end > begin && isSlash(name[end - 1]))
        --end;
    name = name.mid(begin, end - begin);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QList<TCustomActionRecord> AllCustomActions()
{
    return Store().values();
}

void StoreCustomAction(TCustomActionRecord record)
{
    Insert(std::move(record));
    ActionsGroup().modified = true;
}

void ClearCustomActions()
{
    Store().clear();
}

void SaveCustomActions()
{
    ActionsGroup().save(true, nullptr);
}

bool ReadCustomActions(TArchiveDeserializer& reader)
{
    TCustomActionStore& store = Store();
    store.clear();
    const TArchiveReadSection section(reader, "sta");
    if (!section.exists())
        return false;
    const qint32 count = reader.readInt(0, "cnt");
    for (qint32 i = 0; i < count; ++i) {
        const TArchiveReadSection value(reader, TArchiveKey("val", i));
        // The records are written without gaps; a missing one ends a damaged list.
        if (!value.exists())
            break;
        TCustomActionRecord record;
        record.baseKey = reader.readCString(QByteArray(), "key");
        record.group = reader.readInt(0, "grp");
        record.subgroup = reader.readInt(-1, "sgr");
        record.factory = reader.readBool(false, "fac");
        ArchiveReadVariant(record.parameter, reader, "arg");
        if (record.baseKey.isEmpty())
            continue;
        // Filed under the key this build makes, not the stored "key" i: a
        // key written with another encoding of the parameter would name no
        // action.
        Insert(std::move(record));
    }
    for (auto it = store.begin(); it != store.end();) {
        if (it->factory)
            it = store.erase(it);
        else
            ++it;
    }
    return true;
}

void WriteCustomActions(TArchiveSerializer& writer)
{
    const TCustomActionStore& store = Store();
    if (store.isEmpty())
        return;
    const TArchiveWriteSection section(writer, "sta");
    writer.writeInt(qint32(store.size()), "cnt");
    qint32 i = 0;
    for (const TCustomActionRecord& record : store) {
        writer.writeCString(record.key, TArchiveKey("key", i));
        const TArchiveWriteSection value(writer, TArchiveKey("val", i));
        writer.writeCString(record.baseKey, "key");
        writer.writeInt(record.group, "grp");
        writer.writeInt(record.subgroup, "sgr");
        writer.writeBool(record.factory, "fac");
        ArchiveWriteVariant(record.parameter, writer, "arg");
        ++i;
    }
}

// ---------------------------------------------------------------- registry members

const TCustomActionRecord& TActionRegistry::createCustomAction(const TActionKey& baseKey, int group, int subgroup,
                                                               const QVariant& parameter, bool* existed, bool quiet)
{
    TCustomActionRecord candidate;
    candidate.baseKey = ActionKeyVariantBase(baseKey);
    candidate.group = group;
    candidate.subgroup = subgroup;
    candidate.parameter = parameter;
    const TActionKey key = MakeParameterisedActionKey(candidate.baseKey, parameter);

    TCustomActionStore& store = Store();
    auto it = store.find(key);
    const bool found = it != store.end();
    if (existed)
        *existed = found;
    if (!found) {
        it = store.insert(key, candidate);
        it->key = key;
        ActionsGroup().modified = true;
        if (existed && !quiet)
            SaveCustomActions();
    }
    // Looked up again: saving or creating must not leave a stale reference.
    const TCustomActionRecord& record = store[key];
    if (TAction* created = createAction(record.key, record.baseKey, &record.parameter, true, nullptr))
        addActionToTarget(created);
    return store[key];
}

void TActionRegistry::removeCustomAction(const TActionKey& key)
{
    if (Store().remove(key) > 0)
        SaveCustomActions();
    removeAction(key);
}

void TActionRegistry::addCustomActionsOfContext(QWidget* widget, uint32_t context, bool direct)
{
    const QList<TCustomActionRecord> records = AllCustomActions();
    for (const TCustomActionRecord& record : records) {
        const TCommandDescriptor* descriptor = GetActionDescriptor(record.baseKey);
        if (!descriptor || descriptor->context != context)
            continue;
        TAction* created = createAction(record.key, record.baseKey, &record.parameter, direct, nullptr);
        if (created && widget && !widget->actions().contains(created))
            widget->addAction(created);
    }
}

void TActionRegistry::addCustomActionsOfCommand(const TActionKey& baseKey, QMenu* menu)
{
    if (!GetActionDescriptor(baseKey))
        return;
    const QList<TCustomActionRecord> records = AllCustomActions();
    for (const TCustomActionRecord& record : records) {
        if (record.baseKey != baseKey)
            continue;
        TAction* created = createAction(record.key, record.baseKey, &record.parameter, true, nullptr);
        if (created && menu)
            menu->addAction(created);
    }
    if (const auto& addPresets = ActionUiHooks().addPresetEntries)
        addPresets(this, baseKey, menu);
}
