#include "lib.qtx/source/document_ui/recent_file_menus.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/actions/action.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/style/menus/menu_actions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <memory>

namespace {

constexpr char kContingentMenu[] = "_cm_ContingentMenu";
constexpr char kRepresentsPath[] = "_cm_ActionRepresentsPath";
constexpr char kIgnoreModality[] = "_cm_IgnoreMenuModality";
// The tail's separators are plain menu separators; this mark lets the
// single-type rebuild find its own without touching the owner's.
constexpr char kTailSeparator[] = "_cm_RecentTailSeparator";
constexpr char kExitAppKey[] = "ActExitApp";
// Descriptor option of actions that the recent-file builders remove.
constexpr uint64_t kRemovedByRecentBuilders = 0x400;
constexpr int kMaxShownFolder = 60;
constexpr int kElidedFolderPart = 30;

int LruMax()
{
    return FileHistorySettings().lruMax;
}

QIcon EntryIcon(TMetaDocument* type, const TRecentFileEntry& entry, QObject* context)
{
    return TFilePathHistory::closingIsLatest(entry) ? type->icon(context) : type->iconForDisplay(context);
}

bool IsExitAction(const QAction* action, bool containing)
{
    const auto* typed = qobject_cast<const TAction*>(action);
    if (!typed)
        return false;
    return containing ? typed->key().contains(kExitAppKey) : typed->key() == kExitAppKey;
}

bool RemovedByBuilders(const QAction* action)
{
    const auto* typed = qobject_cast<const TAction*>(action);
    return typed && (typed->options() & kRemovedByRecentBuilders);
}

// Binds the file action to the type's open command, which opens the path
// held in the action's data.
void BindToOpenCommand(TActionRegistry* registry, TAction* action, const QByteArray& openKey)
{
    if (!registry)
        return;
    action->setKey(openKey);
    (void)registry->connectAction(action, openKey, false);
    registry->updateOneAction(action);
}

QString MarkerOf(const QString& path)
{
    const TProject* project = GetProject();
    if (!project || project->isDefaultProject())
        return {};
    const QString folder = project->projectFolderOrEmpty();
    const bool inside = !folder.isEmpty() && path.startsWith(folder, Qt::CaseInsensitive);
    const bool known = project->isPathKnown(path);
    if (known && inside)
        return QStringLiteral("\U0001F4CC ");
    if (known)
        return QStringLiteral("\U0001F538 ");
    if (inside)
        return QStringLiteral("\U0001F539 ");
    return {};
}

// The outermost TMenu of the chain of parent menus.
QWidget* RecentOutermostMenu(QWidget* menu)
{
    QWidget* outermost = menu;
    for (QWidget* parent = menu ? menu->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (qobject_cast<TMenu*>(parent))
            outermost = parent;
    }
    return outermost;
}

// TMenu reports the press at its global position; the handler works in the
// menu's own coordinates.
void InstallRecentRightClickHandler(TFilePathHistory& history, TMenu* menu)
{
    TFilePathHistory* target = &history;
    menu->setItemRightClickHandler([target](TMenu* clicked, const QPoint& globalPos, QAction* action) {
        return onMenuRightClick(*target, clicked, clicked->mapFromGlobal(globalPos), action);
    });
}

void MarkRecentTemporary(QAction* separator)
{
    if (separator)
        SetTemporaryMenuAction(separator);
}

} // namespace

bool IsTemporaryMenuAction(const QAction* action)
{
    return action && action->property(kTemporaryActionProperty).toBool();
}

void SetTemporaryMenuAction(QAction* action)
{
    if (action)
        action->setProperty(kTemporaryActionProperty, true);
}

QString recentMenuText(const QString& path, const TMetaDocument* type)
{
    const QStringList parts = SplitMultiFilePath(path);
    const QString first = parts.isEmpty() ? path : parts.first();
    const bool withExtension = type && type->testFlag(TMetaDocument::EFlag::ShowExtensions);
    QStringList names;
    for (const QString& part : parts.isEmpty() ? QStringList{path} : parts)
        names.append(TPath::fileName(part, withExtension));
    QString folder = TPath::parentPath(first).text();
    folder.replace(u'/', u'\\');
    if (folder.size() > kMaxShownFolder)
        folder = folder.left(kElidedFolderPart) + QStringLiteral("...") + folder.right(kElidedFolderPart);
    QString text = names.join(QStringLiteral(" | ")) + u'\t' + MarkerOf(path) + folder;
    text.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return text;
}

void appendRecentMenuTail(TFilePathHistory& history, TMenu* menu, int shown, int available,
                          const QByteArray& typeKey)
{
    TDocManager* manager = GetDocManager();
    TMetaDocument* type = manager ? manager->findMetaDocument(typeKey) : nullptr;
    if (!menu || shown < 1 || !type)
        return;
    const bool multiple = type->testFlag(TMetaDocument::EFlag::MultipleSelection);
    QString listText;
    if (multiple)
        listText = QCoreApplication::translate("QFile", "Select Multiple...");
    else if (available > shown)
        listText = QCoreApplication::translate("QFile", "More Recent Files...");
    if (shown > 1 && !listText.isEmpty()) {
        menu->addSeparator()->setProperty(kTailSeparator, true);
        TAction* list = AddIconAction(menu, DocumentNamedIcon(QStringLiteral("list 16")), listText);
        SetTemporaryMenuAction(list);
        QObject::connect(list, &QAction::triggered, list, [type, multiple] { openFromRecentList(type, multiple); });
    }
    menu->addSeparator()->setProperty(kTailSeparator, true);
    TFilePathHistory* target = &history;
    TAction* clean =
        AddTextAction(menu, QCoreApplication::translate("TFilePathHistory", "Remove Non-Existing Files From the List"));
    SetTemporaryMenuAction(clean);
    QObject::connect(clean, &QAction::triggered, target, [target, typeKey] { target->removeMissingFiles(typeKey); });
    TAction* clear = AddIconAction(menu, DocumentNamedIcon(QStringLiteral("close 16")),
                                   QCoreApplication::translate("TFilePathHistory", "Clear File List"));
    SetTemporaryMenuAction(clear);
    QObject::connect(clear, &QAction::triggered, target, [target, typeKey] { target->eraseEntries(typeKey); });
}

void openFromRecentList(TMetaDocument* type, bool multipleSelection)
{
    const auto& pick = DocumentUiHooks().pickRecentFiles;
    TDocManager* manager = GetDocManager();
    if (!type || !pick || !manager)
        return;
    const QStringList paths = pick(GetMainWindow(), 0, type->key(), multipleSelection);
    if (paths.isEmpty())
        return;
    (void)manager->openFilesOfType(GetMainWindow(), paths, type, false, false, 0, {},
                                   TDocViewPlacement::makeDefault());
}

int updateFileMenu(TFilePathHistory& history, TActionRegistry* registry, TMenu* menu, uint32_t typeMask,
                   ESelectionCap selection, bool ownerFlag)
{
    TDocManager* manager = GetDocManager();
    if (typeMask != 0 && (typeMask & (typeMask - 1)) == 0) {
        const TMetaDocument* single = manager ? manager->metaDocumentById(int32_t(typeMask)) : nullptr;
        return updateFileMenuForSingleDocType(history, registry, menu, single ? single->key() : QByteArray(),
                                              selection, ownerFlag);
    }
    if (!menu)
        return 0;

    QAction* exitAction = nullptr;
    for (QAction* action : menu->actions()) {
        if (IsExitAction(action, false)) {
            exitAction = action;
            menu->removeAction(action);
        } else if (IsTemporaryMenuAction(action)) {
            menu->removeAction(action);
            delete action;
        } else if (RemovedByBuilders(action)) {
            menu->removeAction(action);
        } else if (QMenu* sub = action->menu(); sub && sub->property(kContingentMenu).toBool()) {
            menu->removeAction(action);
            delete sub;
        }
    }

    history.sortRecentForMenus();
    QMap<QByteArray, TMenu*> submenus; // ascending byte order of the keys
    QHash<QByteArray, int> added;
    QHash<QByteArray, int> seen;
    int result = 0;
    // Copies: adding and opening must not disturb the walk.
    const QList<TRecentFileEntry> entries = history.recentFiles();
    for (const TRecentFileEntry& entry : entries) {
        if (entry.inView || !manager)
            continue;
        TMetaDocument* type = manager->findMetaDocument(entry.typeKey);
        if (!type || (uint32_t(type->id()) & typeMask) == 0)
            continue;
        ++seen[entry.typeKey];
        if (!submenus.contains(entry.typeKey)) {
            if (type->openActionKey().isEmpty())
                continue; // no open command, no recent files
            if (submenus.isEmpty())
                MarkRecentTemporary(AddSeparator(menu));
            auto* sub = new TMenu(menu->kind(), menu);
            sub->setTitle(QCoreApplication::translate("Command", entry.listName.constData()));
            sub->setObjectName(QStringLiteral("SubMenuOpen") + QString::fromLatin1(entry.typeKey));
            sub->setProperty(kContingentMenu, true);
            sub->setIcon(EntryIcon(type, entry, menu));
            // Marked like the builder's other separators, so that a rebuild
            // does not leave them piling up.
            if (entry.typeKey == "Project")
                MarkRecentTemporary(AddSeparator(menu));
            AddSubMenuAction(menu, sub);
            InstallRecentRightClickHandler(history, sub);
            submenus.insert(entry.typeKey, sub);
        }
        int& count = added[entry.typeKey];
        if (count >= LruMax())
            continue;
        TMenu* sub = submenus.value(entry.typeKey);
        TAction* action = AddIconAction(sub, EntryIcon(type, entry, sub), recentMenuText(entry.path, type));
        SetTemporaryMenuAction(action);
        action->setData(entry.path);
        action->setProperty(kRepresentsPath, true);
        BindToOpenCommand(registry, action, type->openActionKey());
        ++count;
        ++result;
    }
    for (auto it = submenus.cbegin(); it != submenus.cend(); ++it)
        appendRecentMenuTail(history, it.value(), added.value(it.key()), seen.value(it.key()), it.key());

    if (exitAction) {
        MarkRecentTemporary(AddSeparator(menu));
        menu->addAction(exitAction);
    }
    return result;
}

int updateFileMenuForSingleDocType(TFilePathHistory& history, TActionRegistry* registry, TMenu* menu,
                                   const QByteArray& typeKey, ESelectionCap selection, bool ownerFlag)
{
    (void)selection;
    (void)ownerFlag;
    if (!menu)
        return 0;
    InstallRecentRightClickHandler(history, menu);

    QAction* exitAction = nullptr;
    for (QAction* action : menu->actions()) {
        if (IsExitAction(action, true)) {
            exitAction = action;
            menu->removeAction(action);
        } else if (IsTemporaryMenuAction(action) || RemovedByBuilders(action) ||
                   action->property(kTailSeparator).toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }

    TDocManager* manager = GetDocManager();
    TMetaDocument* type = manager && !typeKey.isEmpty() ? manager->findMetaDocument(typeKey) : nullptr;
    int shown = 0;
    int available = 0;
    if (type) {
        const QList<TRecentFileEntry> entries = history.recentFiles();
        for (const TRecentFileEntry& entry : entries) {
            if (entry.inView || entry.typeKey != typeKey)
                continue;
            ++available;
            if (shown >= LruMax() || type->openActionKey().isEmpty())
                continue;
            if (shown == 0)
                MarkRecentTemporary(AddSeparator(menu));
            TAction* action = AddIconAction(menu, EntryIcon(type, entry, menu), recentMenuText(entry.path, type));
            SetTemporaryMenuAction(action);
            action->setData(entry.path);
            action->setProperty(kRepresentsPath, true);
            BindToOpenCommand(registry, action, type->openActionKey());
            ++shown;
        }
    }
    appendRecentMenuTail(history, menu, shown, available, typeKey);
    if (exitAction) {
        MarkRecentTemporary(AddSeparator(menu));
        menu->addAction(exitAction);
    }
    return shown;
}

EEventProcessing onMenuRightClick(TFilePathHistory& history, TMenu* menu, const QPoint& point, QAction* action)
{
    if (!menu || !action || !action->property(kRepresentsPath).isValid())
        return EEventProcessing::NotHandled;
    const QString path = TPath(action->data().toString()).text();
    auto* popup = new TMenu(TMenu::PopupMenu, menu);
    popup->setAttribute(Qt::WA_DeleteOnClose);

    TAction* reveal = AddIconAction(popup, DocumentNamedIcon(QStringLiteral("explore 16")),
                                    QCoreApplication::translate("QFile", "Reveal in $Explorer$"));
    reveal->setProperty(kIgnoreModality, true);
    const QPointer<TMenu> guardedMenu(menu);
    QObject::connect(reveal, &QAction::triggered, popup, [guardedMenu, path] {
        if (const auto& revealHook = GuiHooks().revealInFileManager)
            revealHook(path);
        if (guardedMenu)
            RecentOutermostMenu(guardedMenu)->close();
    });

    TAction* remove = AddIconAction(popup, DocumentNamedIcon(QStringLiteral("close 16")),
                                    QCoreApplication::translate("QFile", "Remove from List"));
    remove->setProperty(kIgnoreModality, true);
    TFilePathHistory* target = &history;
    const QPointer<QAction> clicked(action);
    QObject::connect(remove, &QAction::triggered, popup, [target, guardedMenu, clicked, path] {
        target->removePath(path);
        if (!guardedMenu)
            return;
        int fileActions = 0;
        for (const QAction* each : guardedMenu->actions()) {
            if (each->property(kRepresentsPath).isValid())
                ++fileActions;
        }
        if (clicked)
            clicked->deleteLater();
        if (fileActions <= 1)
            RecentOutermostMenu(guardedMenu)->close();
    });
    popup->popup(menu->mapToGlobal(point));
    return EEventProcessing::Handled;
}

void popupRecentFilesMenu(QWidget* widget, const QPoint& point)
{
    TDocManager* manager = GetDocManager();
    if (!manager)
        return;
    auto menu = std::make_unique<TMenu>(TMenu::PopupMenu, widget);
    updateFileMenu(manager->history(), MainWindowRegistry(), menu.get(), 0xFFFFFFFFu, ESelectionCap::Single, false);
    menu->exec(point);
}
