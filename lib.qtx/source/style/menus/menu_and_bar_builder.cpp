#include "lib.qtx/source/style/menus/menu_and_bar_builder.h"

#include "lib.qtx/source/style/menus/menu.h"
#include "lib.qtx/source/style/menus/menu_actions.h"
#include "lib.qtx/source/style/menus/menu_configuration.h"
#include "lib.qtx/source/style/menus/menu_seeds.h"

#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/shortcuts/key_shortcuts.h"
#include "lib.qtx/source/dialogs/commands/menu_item_node.h"
#include "lib.qtx/source/dialogs/preset.h"
#include "lib.qtx/source/dialogs/standard_cursors.h"

#include "foundation/paths/path.h"
#include "foundation/paths/path_suffix.h"
#include "foundation/paths/suffix_filter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <memory>
#include <vector>

namespace {

const QString kMenuBuilderFactoryToken = QStringLiteral("%factory%");
constexpr uint32_t kMenuBuilderFolderNodeFlags = 0x10100;

// One folder of the path tree; items keep their place in the name list.
struct TMenuBuilderFolder
{
    struct TChild
    {
        QString name;
        int index = -1; // items only
        std::unique_ptr<TMenuBuilderFolder> folder;
    };
    QString path; // the components from the root, "/"-joined
    std::vector<TChild> children;

    TMenuBuilderFolder* subFolder(const QString& name)
    {
        for (TChild& child : children) {
            if (child.folder && child.name == name)
                return child.folder.get();
        }
        TChild child;
        child.name = name;
        child.folder = std::make_unique<TMenuBuilderFolder>();
        child.folder->path = path.isEmpty() ? name : path + u'/' + name;
        children.push_back(std::move(child));
        return children.back().folder.get();
    }

    void addItem(const QString& name, int index)
    {
        for (const TChild& child : children) {
            if (!child.folder && child.name == name)
                return;
        }
        children.push_back({name, index, nullptr});
    }
};

// Names from lists are shown as they are: an ampersand is no mnemonic.
QString MenuBuilderLiteralText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

bool MenuBuilderFactoryAvailable(const QString& path, bool file)
{
    const auto& available = MenuBuilderHooks().isFactoryPresetAvailable;
    return !available || available(path, file);
}

struct TMenuBuilderWalk
{
    const QStringList& names;
    TActionRegistry* registry;
    int firstIndex;
    bool factory;
    QIcon folderIcon;

    int walk(const TMenuBuilderFolder& folder, TMenuAndBarBuilderHelper builder, QMenu* target) const
    {
        int made = 0;
        for (const TMenuBuilderFolder::TChild& child : folder.children) {
            if (child.folder)
                made += walkFolder(*child.folder, child.name, builder, target);
            else
                made += addItem(child, builder, target) ? 1 : 0;
        }
        return made;
    }

    bool addItem(const TMenuBuilderFolder::TChild& item, const TMenuAndBarBuilderHelper& builder,
                 QMenu* target) const
    {
        const qsizetype position = item.index - firstIndex;
        if (position < 0 || position >= names.size())
            return false;
        const QString& full = names[position];
        if (factory && !MenuBuilderFactoryAvailable(full, true))
            return false;
        if (builder.filter
            && !builder.filter->accept(factory ? TPath(kMenuBuilderFactoryToken, full) : TPath(full)))
            return false;
        if (builder.customizeNode) {
            AddMenuItemNode(builder.customizeNode, MakeParameterisedActionKey(builder.commandKey, full), 0,
                            registry);
            return true;
        }
        const QString parameter = factory ? kMenuBuilderFactoryToken + u'/' + full : full;
        const TActionKey entryKey = MakeParameterisedActionKey(builder.commandKey, parameter);
        TAction* action = nullptr;
        if (registry) {
            const uint32_t flags = GetMenuItemFlags(builder.menuKey, entryKey, 0);
            const bool wanted = builder.kind == TMenuAndBarBuilderHelper::kAllEntries
                                || (builder.menu && !(flags & kMenuItemHiddenBit))
                                || (!builder.menu && builder.toolBar && (flags & kMenuItemCommandBarBit));
            if (!wanted)
                return false;
            const QVariant data(parameter);
            action = registry->createAction(entryKey, builder.commandKey, &data, true, nullptr);
            if (!action)
                return false;
            if (!builder.icon.isNull())
                action->setIcon(builder.icon);
            if (action->text().isEmpty())
                action->setText(MenuBuilderLiteralText(full));
            if (builder.menu)
                builder.menu->addAction(action);
            else if (target)
                target->addAction(action);
            else if (builder.toolBar)
                builder.toolBar->addAction(action);
        } else {
            if (!builder.menu)
                return false;
            action = AddTextAction(builder.menu, MenuBuilderLiteralText(item.name));
            if (!builder.icon.isNull())
                action->setIcon(builder.icon);
            action->setKey(entryKey);
            action->setData(parameter);
            if (TKeyShortcut shortcut; FindKeyShortcut(entryKey, shortcut) && shortcut.hasStroke())
                action->setShortcut(shortcut.sequence());
        }
        action->setProperty("_cm_MenuItemId", unsigned(item.index));
        if (registry)
            registry->updateOneAction(action);
        return true;
    }

    int walkFolder(const TMenuBuilderFolder& folder, const QString& name, const TMenuAndBarBuilderHelper& builder,
                   QMenu* target) const
    {
        const TActionKey folderKey = MakeParameterisedActionKey(builder.commandKey, name);
        if (builder.customizeNode) {
            TMenuAndBarBuilderHelper inner = builder;
            inner.customizeNode =
                AddMenuItemNode(builder.customizeNode, folderKey, kMenuBuilderFolderNodeFlags, registry);
            return inner.customizeNode ? walk(folder, inner, target) : 0;
        }
        const uint32_t flags = GetMenuItemFlags(builder.menuKey, folderKey, 0);
        if (builder.menu) {
            if (registry && !builder.menuKey.isEmpty() && (flags & kMenuItemHiddenBit))
                return 0;
            if (factory && !MenuBuilderFactoryAvailable(folder.path, false))
                return 0;
            TMenu* subMenu = folderIcon.isNull() ? builder.menu->addSubMenu(MenuBuilderLiteralText(name))
                                                 : builder.menu->addSubMenu(folderIcon, MenuBuilderLiteralText(name));
            TMenuAndBarBuilderHelper inner = builder;
            inner.menu = subMenu;
            return walk(folder, inner, target);
        }
        if (builder.toolBar) {
            if (!(flags & kMenuItemCommandBarBit))
                return 0;
            QMenu* dropDown = nullptr;
            if (auto* current = qobject_cast<TMenu*>(target)) {
                dropDown = current->addSubMenu(folderIcon, MenuBuilderLiteralText(name));
            } else if (target) {
                dropDown = target->addMenu(folderIcon, MenuBuilderLiteralText(name));
            } else {
                auto* menu = new TMenu(TMenu::PopupMenu, builder.toolBar);
                auto* button = new QToolButton(builder.toolBar);
                button->setPopupMode(QToolButton::MenuButtonPopup);
                button->setAutoRaise(true);
                button->setMenu(menu);
                button->setIcon(folderIcon);
                QObject::connect(button, &QToolButton::pressed, button, &QToolButton::showMenu);
                // The command's title is plain text inside rich text.
                button->setToolTip(registry ? QCoreApplication::translate("QFile", "Preset folder for <b>%1</b>")
                                                  .arg(ActionText(builder.commandKey, false, registry).toHtmlEscaped())
                                            : QString());
                builder.toolBar->addWidget(button);
                dropDown = menu;
            }
            TMenuAndBarBuilderHelper inner = builder;
            inner.menu = nullptr;
            return walk(folder, inner, dropDown);
        }
        return walk(folder, builder, target);
    }
};

} // namespace

TMenuAndBarBuilderHelper::TMenuAndBarBuilderHelper(TMenu* menu, int kind)
    : kind(kind)
    , menu(menu)
{
}

int TMenuAndBarBuilderHelper::addPresetEntries(const APreset& presets, const QStringList& names,
                                               TActionRegistry* registry, int firstIndex, bool factory)
{
    if (menu)
        AddSeparator(menu);
    QStringList normalised;
    normalised.reserve(names.size());
    for (const QString& name : names)
        normalised.append(TPath(name).normalize().text());
    const TStandardCursors* standard = StandardCursors();
    return addPathEntries(normalised, QString::fromLatin1(presets.extension()), standard ? standard->folder : QIcon(),
                          registry, firstIndex, factory);
}

int TMenuAndBarBuilderHelper::addPathEntries(const QStringList& names, const QString& suffixes,
                                             const QIcon& folderIcon, TActionRegistry* registry, int firstIndex,
                                             bool factory)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const SuffixFilter suffixFilter(suffixes);
    TMenuBuilderFolder root;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QStringList parts = names[i].split(separators, Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        if (!suffixes.isEmpty())
            RemoveFileSuffix(parts.last(), suffixFilter);
        TMenuBuilderFolder* folder = &root;
        for (qsizetype part = 0; part + 1 < parts.size(); ++part)
            folder = folder->subFolder(parts[part]);
        folder->addItem(parts.last(), firstIndex + int(i));
    }
    const TMenuBuilderWalk walk{names, registry, firstIndex, factory, folderIcon};
    return walk.walk(root, *this, nullptr);
}

TMenuBuilderHooks& MenuBuilderHooks()
{
    static TMenuBuilderHooks hooks;
    return hooks;
}
