#include "lib.qtx/source/dialogs/preset.h"

#include "foundation/paths/path_suffix.h"
#include "lib.qtx/source/dialogs/dialog_hooks.h"
#include "lib.qtx/source/dialogs/preset_file_access.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtWidgets/QMenu>

namespace {

constexpr char kMenuItemId[] = "_cm_MenuItemId";

QString MenuText(const char* text)
{
    return QCoreApplication::translate("APreset", text);
}

QIcon FolderIcon()
{
    if (const TStandardCursors* cursors = StandardCursors())
        return cursors->folder;
    return NamedIcon(QStringLiteral("folder 16"));
}

bool EndsWithSeparator(const QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    return !actions.isEmpty() && actions.back()->isSeparator();
}

// One entry per name, its folders as nested sub-menus, ids from baseId.
void AddNames(QMenu* menu, const QStringList& names, int baseId, const QByteArray& extension, const QIcon& icon)
{
    if (names.isEmpty())
        return;
    if (!EndsWithSeparator(menu))
        menu->addSeparator();
    const QString suffix = QString::fromUtf8(extension);
    const SuffixFilter filter(suffix);
    QHash<QString, QMenu*> folders;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i];
        name.replace(u'\\', u'/');
        QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        QString text = parts.takeLast();
        RemoveFileSuffix(text, filter);
        QMenu* target = menu;
        QString key;
        for (const QString& folder : std::as_const(parts)) {
            key += u'/' + folder;
            QMenu*& sub = folders[key];
            if (!sub) {
                sub = target->addMenu(FolderIcon(), folder);
            }
            target = sub;
        }
        QAction* action = target->addAction(icon, text);
        action->setProperty(kMenuItemId, baseId + int(i));
    }
}

int CountEntries(const QMenu* menu)
{
    int count = 0;
    for (const QAction* action : menu->actions()) {
        if (action->menu())
            count += CountEntries(action->menu());
        else if (action->property(kMenuItemId).isValid())
            ++count;
    }
    return count;
}

// Points the custom root at the factory root while it lives.
class TFactoryRootScope
{
public:
    explicit TFactoryRootScope(APreset& preset)
        : m_preset(preset)
        , m_previous(preset.customRoot())
    {
        m_preset.setCustomRoot(preset.factoryRoot());
    }
    ~TFactoryRootScope() { m_preset.setCustomRoot(m_previous); }
    TFactoryRootScope(const TFactoryRootScope&) = delete;
    TFactoryRootScope& operator=(const TFactoryRootScope&) = delete;

private:
    APreset& m_preset;
    QString m_previous;
};

} // namespace

TPresetList FillPresetMenu(const APreset& preset, QMenu* menu, int baseId, bool factory)
{
    if (!menu)
        return {};
    if (factory) {
        TPresetList list = preset.listPresets(0);
        AddNames(menu, list.first, baseId, preset.extension(), QIcon());
        return list;
    }
    TPresetList project = preset.listPresets(1);
    AddNames(menu, project.first, baseId, preset.extension(), NamedIcon(QStringLiteral("project 16")));
    const TPresetList global = preset.listPresets(0);
    AddNames(menu, global.first, baseId + int(project.first.size()), preset.extension(), QIcon());
    project.first += global.first;
    project.second += global.second;
    return project;
}

QMenu* APreset::buildPresetMenu(QWidget* parent, int menuContext)
{
    (void)menuContext;
    TPresetList user;
    TPresetList factory;
    return buildPresetMenu(parent, user, factory);
}

QMenu* APreset::buildPresetMenu(QWidget* parent, TPresetList& userList, TPresetList& factoryList)
{
    auto* menu = new QMenu(parent);
    menu->setTitle(MenuText("Presets"));
    menu->addSection(MenuText("Presets"));
    if (PresetFolderExists(factoryFolder())) {
        QMenu* sub = menu->addMenu(NamedIcon(QStringLiteral("preset_factory 16")), MenuText("Factory Presets"));
        {
            const TFactoryRootScope scope(*this);
            factoryList = FillPresetMenu(*this, sub, kFactoryPresetMenuBase, true);
        }
        if (CountEntries(sub) == 0) {
            menu->removeAction(sub->menuAction());
            delete sub;
        }
    }
    userList = FillPresetMenu(*this, menu, 0, false);
    if (CountEntries(menu) == 0)
        menu->addAction(MenuText("No preset"))->setEnabled(false);
    return menu;
}

bool APreset::popupPresetMenu(QWidget* parent, const QPoint& position)
{
    TPresetList user;
    TPresetList factory;
    QMenu* menu = buildPresetMenu(parent, user, factory);
    QAction* chosen = menu->exec(position);
    const QVariant id = chosen ? chosen->property(kMenuItemId) : QVariant();
    delete menu;
    if (!id.isValid())
        return false;
    const QString path = presetPathOfMenuId(user, factory, id.toInt(), nullptr);
    if (!PresetFileExists(path))
        return false;
    return ap_load(path, false, kLoadByUser, true);
}

void APreset::addTempStoreMenus(QMenu* menu)
{
    if (!menu)
        return;
    QMenu* store = menu->addMenu(MenuText("Store Temporarily"));
    QMenu* restore = menu->addMenu(MenuText("Restore"));
    for (int n = 0; n < kTempStoreCount; ++n) {
        QAction* storeEntry = store->addAction(NamedIcon(QStringLiteral("save 16")), QStringLiteral("#%1").arg(n + 1));
        storeEntry->setProperty("_cm_StoreTemp", n);
        const QString path = tempStorePath(n);
        QObject::connect(storeEntry, &QAction::triggered, menu,
                         [this, path] { ap_save(nullptr, path, kLoadByUser, false, nullptr); });
        QAction* restoreEntry = restore->addAction(QStringLiteral("#%1").arg(n + 1));
        restoreEntry->setProperty("_cm_RestoreTemp", n);
        restoreEntry->setEnabled(PresetFileExists(path));
    }
}
