#include "lib.qtx/source/document_ui/file_picker_menu.h"

#include "foundation/folders/file_operations.h"
#include "foundation/paths/file_path_union.h"
#include "foundation/paths/path.h"
#include "lib.qtx/source/application/clipboard_files.h"
#include "lib.qtx/source/dialogs/file_selector.h"
#include "lib.qtx/source/document_ui/menu_search_field.h"
#include "lib.qtx/source/document_ui/recent_file_menus.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document_ui_hooks.h"
#include "lib.qtx/source/documents/history/file_path_history.h"
#include "lib.qtx/source/documents/history/recent_folders.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtCore/QMimeData>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace {

// recentPathUnions gives at most this many: one more than is shown.
constexpr qsizetype kHistoryEntriesAsked = 21;
// A text list larger than this is not a list of file names.
constexpr qint64 kMaxTextListSize = 16 * 1024 * 1024;

QString Text(const char* text)
{
    return QCoreApplication::translate("TFilePickerMenu", text);
}

QIcon Named(const char* name)
{
    return DocumentNamedIcon(QString::fromLatin1(name));
}

// The lines of a UTF-8 text file (a byte-order mark skipped); none for a
// missing or oversized file.
QStringList ReadUtf8TextLines(const QString& path)
{
    QFile file(TPath(path).toSystemPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextListSize)
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

} // namespace

QString PathUnionDisplayText(const TFilePathUnion& paths)
{
    const QStringList files = paths.filePaths();
    if (files.isEmpty())
        return {};
    QStringList names;
    for (const QString& file : files)
        names.append(TPath::fileName(file));
    return names.join(QStringLiteral(" | ")) + QStringLiteral(" (") + TPath::parentPath(files.first()).toNativeText() +
           u')';
}

TFilePickerMenu* createFilePickerMenu(QWidget* parent, const QByteArray& typeKey, int32_t selectionMode,
                                      int32_t purpose, TPickedStuffFunction deliver)
{
    auto* menu = new TFilePickerMenu(parent, typeKey, selectionMode, purpose, std::move(deliver));
    menu->addAction(QStringLiteral("fake"));
    return menu;
}

TFilePickerMenu::TFilePickerMenu(QWidget* parent, const QByteArray& typeKey, int32_t selectionMode, int32_t purpose,
                                 TPickedStuffFunction deliver)
    : QMenu(parent)
    , m_typeKey(typeKey)
    , m_selectionMode(selectionMode)
    , m_deliver(std::move(deliver))
    , m_purpose(purpose)
{
    TDocManager* manager = GetDocManager();
    m_type = manager ? manager->findMetaDocument(typeKey) : nullptr;
    if (m_type) {
        setIcon(m_type->icon(this));
        const QString kind = m_selectionMode == 1 ? m_type->pluralName() : m_type->displayName();
        if (purpose & kInsert)
            setTitle(Text("Insert %1").arg(kind));
        else if (purpose & kReplace)
            setTitle(Text("Replace with"));
        else
            setTitle(kind);
    }
    connect(this, &QMenu::aboutToShow, this, &TFilePickerMenu::_AboutToShow);
}

TFilePickerMenu::~TFilePickerMenu() = default;

void TFilePickerMenu::_AboutToShow()
{
    if ((m_purpose & kBuildOnce) && m_built)
        return;
    clear();
    buildMenu();
    if (TMenuSearchField* field = MenuSearchField(this))
        field->focus();
    m_built = true;
}

void TFilePickerMenu::buildMenu()
{
    m_groupActionData.clear();
    TProject* project = GetProject();
    if (project) {
        const QList<TFileGroup*> groups = project->fileGroups();
        for (qsizetype i = 0; i < groups.size() && i < kMaxFileGroups; ++i)
            addFileGroupFiles(groups[i], true, false);
    }
    bool historyShown = false;
    if (m_type && m_type->testFlag(TMetaDocument::EFlag::ProjectTracked)) {
        if (ProjectsEnabled()) {
            addSelectFromProject();
            addSeparator();
        }
        historyShown = addRecentFiles(true);
        historyShown = addFavoriteFiles(true) || historyShown;
    }
    QMenu* applicationMenu = nullptr;
    if (const auto& hook = DocumentUiHooks().filePickerHook)
        applicationMenu = hook(this, m_typeKey, m_selectionMode, m_deliver);
    if (applicationMenu) {
        addMenu(applicationMenu);
        addSeparator();
    } else if (historyShown) {
        addSeparator();
    }
    addTabSelection();
    if (m_selectionMode != 0 && FileNameListEnabled())
        addListOfFileNames();
    addFilesFromClipboard();
    addBrowseActions();
    if (m_customizer)
        m_customizer(this);
    AddMenuSearchField(this, m_groupActionData);
}

// --- entries ---

bool TFilePickerMenu::addFileItemActions(QMenu* target, QList<TFileItem*> items, const QString& sectionTitle)
{
    std::stable_sort(items.begin(), items.end(), &TFileItem::lessByListName);
    if (items.isEmpty())
        return false;
    if (!sectionTitle.isEmpty())
        target->addSection(sectionTitle);
    for (const TFileItem* item : std::as_const(items)) {
        QAction* action = target->addAction(item->menuText());
        action->setData(QVariant::fromValue(item->id));
        connect(action, &QAction::triggered, this, &TFilePickerMenu::_PickFileGroupFileItem);
    }
    return true;
}

QAction* TFilePickerMenu::addGroupAction(QMenu* target, const char* icon, const QString& text, TFileGroupId group,
                                         void (TFilePickerMenu::*slot)())
{
    QAction* action = target->addAction(Named(icon), text);
    action->setData(QVariant::fromValue(group));
    m_groupActionData.append(action->data());
    connect(action, &QAction::triggered, this, slot);
    return action;
}

bool TFilePickerMenu::addFileGroupFiles(TFileGroup* group, bool asSubMenu, bool probing)
{
    if (!m_type || !group)
        return false;
    const QList<TFileItem*> opened = group->openedItems(m_type);
    const QList<TFileItem*> shownOpened = opened.mid(0, kMaxGroupFiles);
    QList<TFileItem*> takenClosed;
    const QList<TFileItem*> ofType = group->itemsOfType(m_type);
    for (qsizetype i = 0; i < ofType.size() && i < kMaxGroupFiles; ++i) {
        TFileItem* item = ofType[i];
        if (item->isOpen)
            continue;
        // At most 25 in all, but two closed files where the group has them.
        if (shownOpened.size() + takenClosed.size() < kMaxGroupFiles || takenClosed.size() < 2)
            takenClosed.append(item);
    }
    if (shownOpened.isEmpty() && takenClosed.isEmpty())
        return false;
    if (probing)
        return true;

    QMenu* target = this;
    if (asSubMenu) {
        target = new QMenu(TFileGroup::displayTitleOf(group), this);
        target->setIcon(Named("file_group 16"));
    }
    const TFileGroupId groupId = group->groupId();
    const bool several = m_selectionMode == 1;
    bool openedShown = false;
    bool moreOpened = false;
    if (addFileItemActions(target, shownOpened, Text("Opened Files"))) {
        openedShown = true;
        moreOpened = shownOpened.size() < opened.size();
        if (shownOpened.size() > 1) {
            if (several) {
                if (!moreOpened)
                    addGroupAction(target, "all 16", Text("Select All"), groupId,
                                   &TFilePickerMenu::_SelectAllOpenFilesInGroup);
                addGroupAction(target, "list 16", Text("Select Multiple..."), groupId,
                               &TFilePickerMenu::_PickOpenedFiles);
            } else if (moreOpened) {
                addGroupAction(target, "list 16", Text("More Opened Files..."), groupId,
                               &TFilePickerMenu::_PickOpenedFiles);
            }
        }
    }
    bool closedShown = false;
    bool moreClosed = false;
    if (addFileItemActions(target, takenClosed, Text("Closed Files"))) {
        closedShown = true;
        moreClosed = takenClosed.size() < group->countClosedItems(m_type);
        if (takenClosed.size() > 1) {
            if (several) {
                if (!moreClosed)
                    addGroupAction(target, "all 16", Text("Select All"), groupId,
                                   &TFilePickerMenu::_SelectAllClosedFilesInGroup);
                addGroupAction(target, "list 16", Text("Select Multiple..."), groupId,
                               &TFilePickerMenu::_PickClosedFiles);
            } else if (moreClosed) {
                addGroupAction(target, "list 16", Text("More Closed Files..."), groupId,
                               &TFilePickerMenu::_PickClosedFiles);
            }
        }
    }
    if (openedShown && closedShown && several) {
        target->addSection(Text("Opened and Closed Files"));
        if (!moreOpened && !moreClosed)
            addGroupAction(target, "all 16", Text("Select All"), groupId, &TFilePickerMenu::_SelectAllFilesIGroup);
        addGroupAction(target, "list 16", Text("Select Multiple..."), groupId, &TFilePickerMenu::_PickFromFileGroup);
    }
    if (asSubMenu) {
        QAction* entry = addMenu(target);
        TProject* project = GetProject();
        if (project && project->fileGroups().size() >= 2 && GetActiveFileGroup() == group) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
    }
    return true;
}

void TFilePickerMenu::addSelectFromProject()
{
    QAction* action = addAction(Named("list 16"), Text("Select from Project..."));
    bool found = false;
    if (TProject* project = GetProject()) {
        TFileItemQuery query;
        query.typeKeys.insert(m_typeKey);
        (void)project->collectItems(query, &found);
    }
    action->setEnabled(found);
    action->setData(QString::fromLatin1(kHiddenMenuEntry));
    connect(action, &QAction::triggered, this, &TFilePickerMenu::_PickFromAllFileGroups);
}

bool TFilePickerMenu::addRecentFiles(bool asSubMenu)
{
    return addHistoryFiles(asSubMenu, TFilePathHistory::kRecent);
}

bool TFilePickerMenu::addFavoriteFiles(bool asSubMenu)
{
    return addHistoryFiles(asSubMenu, TFilePathHistory::kFavourites);
}

bool TFilePickerMenu::addHistoryFiles(bool asSubMenu, int list)
{
    const bool recent = list == TFilePathHistory::kRecent;
    const char* icon = recent ? "history 16" : "favorite 16";
    const QString title = recent ? Text("Recent Files") : Text("Favorite Files");
    QMenu* target = this;
    if (asSubMenu)
        target = new QMenu(title, this);
    QList<TFilePathUnion>& entries = recent ? m_recentEntries : m_favouriteEntries;
    TDocManager* manager = GetDocManager();
    entries = manager ? manager->history().recentPathUnions(TFilePathHistory::EList(list), m_typeKey)
                      : QList<TFilePathUnion>();
    bool more = false;
    if (!entries.isEmpty()) {
        more = entries.size() >= kHistoryEntriesAsked;
        if (more)
            entries.resize(kHistoryEntriesAsked - 1);
        if (m_selectionMode == 1)
            more = entries.size() > 1;
    }
    if (!asSubMenu && !entries.isEmpty()) {
        QAction* section = target->addSection(Named(icon), title);
        section->setData(QString::fromLatin1(kHiddenMenuEntry));
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* action = target->addAction(PathUnionDisplayText(entries[i]));
        action->setData(int(i));
        connect(action, &QAction::triggered, this,
                recent ? &TFilePickerMenu::_PickRecentFile : &TFilePickerMenu::_PickFavoriteFile);
    }
    if (more) {
        target->addSeparator();
        const QString text = m_selectionMode == 1 ? Text("Select Multiple...")
                             : recent            ? Text("More Recent Files...")
                                                 : Text("More Favorite Files...");
        QAction* action = target->addAction(Named("list 16"), text);
        action->setData(QString::fromLatin1(kHiddenMenuEntry));
        connect(action, &QAction::triggered, this,
                recent ? &TFilePickerMenu::_PickRecentFiles : &TFilePickerMenu::_PickFavoriteFiles);
    }
    if (asSubMenu) {
        QAction* entry = addMenu(target);
        entry->setIcon(Named(icon));
        entry->setEnabled(!entries.isEmpty());
    }
    return !entries.isEmpty();
}

void TFilePickerMenu::addTabSelection()
{
    if (m_selectionMode != 1 || !m_type || !m_type->hasTabCheckBoxes() || !TabCheckBoxesEnabled())
        return;
    QAction* action = addAction(Named("check_box 16"), Text("Tab Selection"));
    action->setWhatsThis(Text("Use the files whose tabs have been checked."));
    const auto& checked = DocumentUiHooks().checkedTabFileItems;
    action->setEnabled(checked && !checked().isEmpty());
    connect(action, &QAction::triggered, this, &TFilePickerMenu::_PickcurrentTabSelection);
}

void TFilePickerMenu::_PickcurrentTabSelection()
{
    const auto& checked = DocumentUiHooks().checkedTabFileItems;
    TProject* project = GetProject();
    if (!checked || !project)
        return;
    QVariantList variants;
    for (const TFileItemId id : checked())
        variants.append(QVariant::fromValue(id));
    deliver(TPickedStuff::fromItems(project->itemsOfVariants(variants)));
}

void TFilePickerMenu::addListOfFileNames()
{
    QAction* action = addAction(Named("list 16"), Text("List of File Names..."));
    action->setWhatsThis(
        Text("Select a text file that contains all the file names to use (one file name per text line)."));
    action->setData(QString::fromLatin1(kHiddenMenuEntry));
    connect(action, &QAction::triggered, this, [this] { pickFromTextFileList(); });
}

void TFilePickerMenu::addFilesFromClipboard()
{
    QAction* action = addAction(Named("paste 16"), Text("Files From Clipboard"));
    action->setWhatsThis(m_selectionMode != 0
                             ? Text("Use the files that were previously copied in the clipboard, from $theExplorer$.")
                             : Text("Use the file that was previously copied in the clipboard, from $theExplorer$."));
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    action->setEnabled(data && data->hasUrls());
    connect(action, &QAction::triggered, this, &TFilePickerMenu::_PickClipboard);
}

void TFilePickerMenu::addBrowseActions()
{
    const QStringList& folders = recentFolders();
    if (folders.isEmpty()) {
        QAction* browse = addAction(Named("explore 16"), Text("Browse..."));
        connect(browse, &QAction::triggered, this, [this] { _Browse(); });
        return;
    }
    auto* sub = new QMenu(Text("Browse"), this);
    sub->setIcon(Named("explore 16"));
    QAction* selector = sub->addAction(Named("explore 16"), Text("Open File Selector..."));
    connect(selector, &QAction::triggered, this, [this] { _Browse(); });
    sub->addSection(Text("From Recent Folder"));
    for (const QString& folder : folders) {
        const QString text = TPath(folder).toNativeText();
        QAction* action = sub->addAction(text);
        action->setWhatsThis(Text("Select a file located in this folder."));
        action->setStatusTip(action->whatsThis());
        action->setData(text);
        connect(action, &QAction::triggered, this, [this, folder] { _Browse(folder); });
    }
    addMenu(sub);
}

// --- picking ---

TFileGroup* TFilePickerMenu::senderGroup() const
{
    const auto* action = qobject_cast<const QAction*>(sender());
    TProject* project = GetProject();
    if (!action || !project)
        return nullptr;
    return project->fileGroup(action->data().value<TFileGroupId>());
}

void TFilePickerMenu::deliver(const TPickedStuff& stuff)
{
    postPickedStuffDelivery(m_deliver, stuff);
}

void TFilePickerMenu::_PickFileGroupFileItem()
{
    const auto* action = qobject_cast<const QAction*>(sender());
    TProject* project = GetProject();
    if (!action || !project)
        return;
    if (TFileItem* item = project->findFileItem(action->data().value<TFileItemId>(), TFileGroupId()))
        deliver(TPickedStuff::fromItems({item}));
}

void TFilePickerMenu::_SelectAllOpenFilesInGroup()
{
    if (TFileGroup* group = senderGroup())
        deliver(TPickedStuff::fromItems(group->openedItems(m_type)));
}

void TFilePickerMenu::_SelectAllClosedFilesInGroup()
{
    if (TFileGroup* group = senderGroup())
        deliver(TPickedStuff::fromItems(group->closedItems(m_type)));
}

void TFilePickerMenu::_SelectAllFilesIGroup()
{
    if (TFileGroup* group = senderGroup())
        deliver(TPickedStuff::fromItems(group->itemsOfType(m_type)));
}

void TFilePickerMenu::_PickOpenedFiles()
{
    if (TFileGroup* group = senderGroup()) {
        TFileItemQuery query;
        query.typeKeys.insert(m_typeKey);
        query.fileGroupId = group->groupId();
        query.includeClosed = false;
        pickFromProjectDialog(query);
    }
}

void TFilePickerMenu::_PickClosedFiles()
{
    if (TFileGroup* group = senderGroup()) {
        TFileItemQuery query;
        query.typeKeys.insert(m_typeKey);
        query.fileGroupId = group->groupId();
        query.includeOpened = false;
        pickFromProjectDialog(query);
    }
}

void TFilePickerMenu::_PickFromFileGroup()
{
    if (TFileGroup* group = senderGroup()) {
        TFileItemQuery query;
        query.typeKeys.insert(m_typeKey);
        query.fileGroupId = group->groupId();
        pickFromProjectDialog(query);
    }
}

void TFilePickerMenu::_PickFromAllFileGroups()
{
    TFileItemQuery query;
    query.typeKeys.insert(m_typeKey);
    pickFromProjectDialog(query);
}

void TFilePickerMenu::pickFromProjectDialog(const TFileItemQuery& query)
{
    TProject* project = GetProject();
    const auto& pick = DocumentUiHooks().pickProjectFiles;
    if (!project || !pick)
        return;
    bool found = false;
    const TFileItemSelection candidates = project->collectItems(query, &found);
    if (!found)
        return;
    const QList<TFileItem*> chosen = pick(QApplication::activeWindow(), candidates, m_selectionMode, true);
    if (!chosen.isEmpty())
        deliver(TPickedStuff::fromItems(chosen));
}

void TFilePickerMenu::pickHistoryEntry(int list)
{
    const auto* action = qobject_cast<const QAction*>(sender());
    const QList<TFilePathUnion>& entries =
        list == TFilePathHistory::kRecent ? m_recentEntries : m_favouriteEntries;
    const int index = action ? action->data().toInt() : -1;
    if (index < 0 || index >= entries.size())
        return;
    deliver(TPickedStuff::fromFilePaths(entries[index].filePaths()));
}

void TFilePickerMenu::pickHistoryFiles(int list)
{
    QStringList paths;
    if (const auto& pick = DocumentUiHooks().pickRecentFiles)
        paths = pick(QApplication::activeWindow(), list, m_typeKey, m_selectionMode == 1);
    // Delivered also when nothing was chosen: receivers accept an empty stuff.
    deliver(TPickedStuff::fromFilePaths(paths));
}

void TFilePickerMenu::_PickRecentFile()
{
    pickHistoryEntry(TFilePathHistory::kRecent);
}

void TFilePickerMenu::_PickFavoriteFile()
{
    pickHistoryEntry(TFilePathHistory::kFavourites);
}

void TFilePickerMenu::_PickRecentFiles()
{
    pickHistoryFiles(TFilePathHistory::kRecent);
}

void TFilePickerMenu::_PickFavoriteFiles()
{
    pickHistoryFiles(TFilePathHistory::kFavourites);
}

void TFilePickerMenu::_PickClipboard()
{
    deliver(TPickedStuff::fromFilePaths(ClipboardFilePaths(m_selectionMode != 0, {m_typeKey})));
}

void TFilePickerMenu::pickFromTextFileList()
{
    if (!m_type)
        return;
    TFileSelector selector;
    selector.mode = TFileSelector::kOpenFile;
    selector.parent = QApplication::activeWindow();
    selector.filters = TFileDialogFilter(QStringLiteral("{txt}Text file (*.txt;*.csv)|*.txt;*.csv|Other (*.*)|*.*|"),
                                         QString(), QString(), false);
    selector.selectedFilter = 0;
    if (!selector.Select(nullptr) || selector.chosenPaths.isEmpty())
        return;
    const QString list = selector.chosenPaths.first();
    if (!PathExists(TPath(list), 0))
        return;
    QStringList paths;
    for (const QString& line : ReadUtf8TextLines(list))
        paths.append(TPath(line).text());
    paths = m_type->existingOpenablePaths(paths);
    if (!paths.isEmpty())
        deliver(TPickedStuff::fromFilePaths(paths));
}

void TFilePickerMenu::_Browse(const QString& in_defPath)
{
    TDocManager* manager = GetDocManager();
    if (!m_type || !manager)
        return;
    const QString caption = m_selectionMode == 1 ? Text("Select one or more files") : Text("Select a file");
    const QString start = !in_defPath.isEmpty() && IsDirectory(TPath(in_defPath)) ? in_defPath : QString();
    QStringList paths;
    if (manager->browseForFiles(QApplication::activeWindow(), m_type, caption, m_selectionMode, paths, 1, nullptr,
                                start.isEmpty() ? nullptr : &start))
        deliver(TPickedStuff::fromFilePaths(paths));
}
