#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/action_caches.h"
#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/docking/dock_space.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/file_item_tabs.h"
#include "lib.qtx/source/docking/tab_bar.h"
#include "lib.qtx/source/docking/tab_group_hooks.h"
#include "lib.qtx/source/docking/window_manager.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/doc_view_placement.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/mime_data.h"
#include "lib.qtx/source/documents/project/file_group.h"
#include "lib.qtx/source/documents/project/file_item.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <optional>

namespace {

QString FileTabSpaceText(const char* text)
{
    return QCoreApplication::translate("FileItemTabbedSpace", text);
}

QToolButton* FileTabSpaceButton(QWidget* form, const char* name, const char* icon, const char* toolTip,
                                int iconSize)
{
    auto* button = new QToolButton(form);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setToolTip(FileTabSpaceText(toolTip));
    button->hide();
    return button;
}

// Connects the signal to the main window's slot by name when the window
// has it; the sender stays the slot's sender.
bool FileTabConnectToWindow(QObject* sender, const char* signal, QObject* window, const char* slot,
                            Qt::ConnectionType type = Qt::AutoConnection)
{
    if (window == nullptr)
        return false;
    const QByteArray normalized = QMetaObject::normalizedSignature(slot);
    if (window->metaObject()->indexOfSlot(normalized.constData()) < 0)
        return false;
    return QObject::connect(sender, signal, window, QByteArray("1" + normalized).constData(), type);
}

TFileItemId FileTabIdOfVariant(const QVariant& value)
{
    const QList<TFileItemId> ids = FileItemIdsFromVariantList(QVariantList{value});
    return ids.isEmpty() ? TFileItemId() : ids.first();
}

// The main window offers creating (option bit 3) and opening (bit 4) files:
// every document workspace adds both.
bool FileTabWindowOffersFiles(QWidget* window)
{
    return qobject_cast<TDocWorkspace*>(window) != nullptr;
}

} // namespace

TFileItemTabbedAreaHooks& FileItemTabbedAreaHooks()
{
    static TFileItemTabbedAreaHooks hooks;
    return hooks;
}

// ---- Construction

TFileItemTabbedArea::TFileItemTabbedArea(QWidget* parent, const QByteArray& areaKey, const QByteArray& optionsState)
    : TTabGroup(parent, TFileItemTabbedAreaContextMenuHandler::instance(), true, areaKey)
    , m_actionCacheInt(new TActionCacheInt(this))
    , m_actionCacheBA(new TActionCacheBA(this))
    , m_ownerWidget(parent)
{
    RegisterProjectIdTypes();
    // The tab bar watches itself for drags; it starts the drag of a view
    // with our payload.
    setAcceptDrops(true);
    buildPlaceholder();
    connectPlaceholder();
    connect(this, &TTabGroup::tabCloseRequested, this, &TFileItemTabbedArea::_TabCloseRequested);

    setFocusPolicy(Qt::NoFocus);
    TTabBar* bar = tabBar();
    bar->setFocusPolicy(Qt::NoFocus);
    connect(bar, &QTabBar::tabBarClicked, this, &TFileItemTabbedArea::_TabBarClicked);
    const auto& afterClosing = TabGroupHooks().afterClosingTab;
    const int selection = afterClosing ? afterClosing() : 0;
    bar->setSelectionBehaviorOnRemove(selection == 1   ? QTabBar::SelectLeftTab
                                      : selection == 2 ? QTabBar::SelectRightTab
                                                       : QTabBar::SelectPreviousTab);
    connect(bar, &QTabBar::tabMoved, this, [this] { m_tabsMoved = true; });
    connect(bar, &TTabBar::signalMouseReleaseEvent, this, [this] { updateTabOrder(); });

    m_options = readOptions(optionsState);
    updatePlaceholder();
}

TFileItemTabbedArea::~TFileItemTabbedArea() = default;

void TFileItemTabbedArea::buildPlaceholder()
{
    QWidget* form = new QWidget(pageStack());
    form->setObjectName(QStringLiteral("FileItemTabbedSpace"));
    form->resize(542, 380);
    m_placeholder.form = form;

    auto* vertical = new QVBoxLayout(form);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    vertical->addLayout(row);

    TFileItemTabbedAreaPlaceholder& p = m_placeholder;
    p.newButton = FileTabSpaceButton(form, "m_newButton", ":/icons/new 32.png", "Creates an <b>empty</b> document", 32);
    p.openButton = FileTabSpaceButton(form, "m_openButton", ":/icons/open 32.png", "Open File", 32);
    row->addWidget(p.newButton);
    row->addWidget(p.openButton);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    p.splitVertically = FileTabSpaceButton(form, "m_splitVertically", ":/icons/layout2v 16.png",
                                           "Create a File Tab Group (Split Vertically)", 16);
    p.closeButton =
        FileTabSpaceButton(form, "m_closeButton", ":/icons/cancel 16.png", "Close this File Tab Group", 16);
    p.closeButton->setFocusPolicy(Qt::NoFocus);
    p.maximize =
        FileTabSpaceButton(form, "m_maximize", ":/icons/maximize 16.png", "Hide/Show Other File Tab Groups", 16);
    p.splitHorizontally = FileTabSpaceButton(form, "m_splitHorizontally", ":/icons/layout2h 16.png",
                                             "Create a Tab Group (Split Horizontally)", 16);
    grid->addWidget(p.splitVertically, 0, 0);
    grid->addWidget(p.closeButton, 0, 1);
    grid->addWidget(p.maximize, 1, 0);
    grid->addWidget(p.splitHorizontally, 1, 1);
    row->addLayout(grid);

    auto* centre = new QGridLayout;
    centre->setObjectName(QStringLiteral("gridLayout_2"));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i != 1 || j != 1)
                centre->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), i, j);
        }
    }
    p.centerButton =
        FileTabSpaceButton(form, "m_centerButton", ":/icons/all 32.png", "File type precedence for this area", 32);
    p.centerButton->setPopupMode(QToolButton::InstantPopup);
    centre->addWidget(p.centerButton, 1, 1);
    vertical->addLayout(centre, 1);

    for (QToolButton* button :
         {p.newButton, p.openButton, p.splitVertically, p.closeButton, p.maximize, p.splitHorizontally})
        button->setWhatsThis(button->toolTip());
    QWidget::setTabOrder(p.newButton, p.openButton);
    QWidget::setTabOrder(p.openButton, p.splitVertically);
    QWidget::setTabOrder(p.splitVertically, p.splitHorizontally);

    form->setGeometry(pageStack()->rect());
    pageStack()->installEventFilter(this);
}

void TFileItemTabbedArea::connectPlaceholder()
{
    QWidget* window = GetMainWindow();
    const TFileItemTabbedAreaPlaceholder& p = m_placeholder;
    if (maxFileTabGroups() >= 2) {
        FileTabConnectToWindow(p.closeButton, SIGNAL(clicked()), window, "_RemoveTabGroup()");
        // The split commands find the area through the button that triggered them.
        connect(p.splitVertically, &QToolButton::clicked, this,
                [this] { ExecuteActionByKey(QByteArrayLiteral("ActSplitVertically"), m_placeholder.splitVertically); });
        connect(p.splitHorizontally, &QToolButton::clicked, this, [this] {
            ExecuteActionByKey(QByteArrayLiteral("ActSplitHorizontally"), m_placeholder.splitHorizontally);
        });
        connect(p.maximize, &QToolButton::clicked, this, [this] {
            if (TWindowManager* manager = GetWindowManager())
                manager->ToggleMaximize(this);
        });
    }
    if (FileTabWindowOffersFiles(window)) {
        FileTabConnectToWindow(p.newButton, SIGNAL(clicked()), window, "_NewClicked()", Qt::QueuedConnection);
        FileTabConnectToWindow(p.openButton, SIGNAL(clicked()), window, "_OpenClicked()", Qt::QueuedConnection);
    }
    if (window != nullptr
        && window->metaObject()->indexOfSignal("signalUpdatedTabSelection(QList<QVariant>)") >= 0)
        connect(this, SIGNAL(signalUpdatedTabSelection(QList<QVariant>)), window,
                SIGNAL(signalUpdatedTabSelection(QList<QVariant>)));
}

int TFileItemTabbedArea::maxFileTabGroups()
{
    const auto& limit = FileItemTabbedAreaHooks().maxFileTabGroups;
    return limit ? limit() : 2;
}

// ---- The placeholder

void TFileItemTabbedArea::updatePlaceholder()
{
    const TFileItemTabbedAreaPlaceholder& p = m_placeholder;
    if (p.form == nullptr)
        return;
    const bool empty = count() == 0;
    const int limit = maxFileTabGroups();
    if (limit >= 2) {
        const TDockSpace* space = DockSpaceOf(this);
        const int groups = space != nullptr ? int(space->tabGroups().size()) : 1;
        for (QToolButton* button : {p.closeButton, p.splitHorizontally, p.splitVertically, p.maximize, p.centerButton})
            button->setVisible(empty);
        if (empty) {
            p.closeButton->setEnabled(groups >= 2);
            p.maximize->setEnabled(groups >= 2);
            p.splitHorizontally->setEnabled(groups < limit);
            p.splitVertically->setEnabled(groups < limit);
        }
    }
    const bool offersFiles = FileTabWindowOffersFiles(GetMainWindow());
    p.newButton->setVisible(empty && offersFiles);
    p.openButton->setVisible(empty && offersFiles);
    // The form would cover the views and take their mouse input.
    p.form->setVisible(empty);
    if (empty)
        p.form->raise();
}

bool TFileItemTabbedArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pageStack() && event->type() == QEvent::Resize && m_placeholder.form != nullptr)
        m_placeholder.form->setGeometry(pageStack()->rect());
    return TTabGroup::eventFilter(watched, event);
}

void TFileItemTabbedArea::setGroupCountWidget(QWidget* widget)
{
    m_groupCountWidget = widget;
    if (widget != nullptr) {
        const TDockSpace* space = DockSpaceOf(this);
        widget->setVisible(space != nullptr && space->tabGroups().size() >= 2);
    }
}

void TFileItemTabbedArea::_NewNumberOfTabGroups(int count)
{
    if (QWidget* widget = m_groupCountWidget.data())
        widget->setVisible(count >= 2);
}

// ---- The options record

QByteArray TFileItemTabbedArea::writeOptions(int options)
{
    try {
        TArchiveSerializer writer(0, QByteArrayLiteral("FileTabGroupOptions"));
        {
            const TArchiveWriteSection section(writer, "sta");
            writer.writeInt(options, "flg");
        }
        return writer.data();
    } catch (...) {
        return {};
    }
}

namespace {

// The mask of an options record; nothing for anything else.
std::optional<int> FileTabParseOptions(const QByteArray& state)
{
    if (state.isEmpty())
        return std::nullopt;
    try {
        TArchiveDeserializer reader(0, state, false, false);
        if (reader.archiveName() != "FileTabGroupOptions")
            return std::nullopt;
        const TArchiveReadSection section(reader, "sta");
        return section.exists() ? reader.readInt(0, "flg") : 0;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool TFileItemTabbedArea::isOptionsRecord(const QByteArray& state)
{
    return FileTabParseOptions(state).has_value();
}

int TFileItemTabbedArea::readOptions(const QByteArray& state)
{
    return FileTabParseOptions(state).value_or(kAllDocumentTypes);
}

QByteArray TFileItemTabbedArea::tg_customData() const
{
    return writeOptions(m_options);
}

int TFileItemTabbedArea::dedicatedDocumentType() const
{
    const auto bits = uint32_t(m_options);
    return bits != 0 && (bits & (bits - 1)) == 0 ? m_options : 0;
}

namespace {

// A pass of the layout search: the first file tab group, depth first,
// whose options satisfy the test.
const TDockLayoutNode* FileTabFindNode(const TDockLayoutNode& node, const std::function<bool(int)>& test, int depth)
{
    if (depth > TDockLayoutNode::kMaxDepth)
        return nullptr;
    if (node.type == TDockLayoutNode::kTabGroupLeaf) {
        const std::optional<int> options = FileTabParseOptions(node.customData);
        return options && test(*options) ? &node : nullptr;
    }
    for (const TDockLayoutNode& child : node.children) {
        if (const TDockLayoutNode* found = FileTabFindNode(child, test, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

std::pair<QByteArray, EFileItemTabbedAreaAffinity>
TFileItemTabbedArea::findAreaForDocumentType(const TDockLayoutNode& node, int typeMask, bool allowAny)
{
    const std::pair<std::function<bool(int)>, EFileItemTabbedAreaAffinity> passes[] = {
        {[typeMask](int options) { return options == typeMask; }, EFileItemTabbedAreaAffinity::kExactMatch},
        {[typeMask](int options) { return options != kAllDocumentTypes && (options & typeMask) != 0; },
         EFileItemTabbedAreaAffinity::kSharedTypeMatch},
        {[](int) { return true; }, EFileItemTabbedAreaAffinity::kAnyTypeMatch},
    };
    for (const auto& [test, affinity] : passes) {
        if (affinity == EFileItemTabbedAreaAffinity::kAnyTypeMatch && !allowAny)
            break;
        if (const TDockLayoutNode* found = FileTabFindNode(node, test, 0))
            return {found->key, affinity};
    }
    return {QByteArray(), EFileItemTabbedAreaAffinity::kNoMatch};
}

// ---- Tabs

int TFileItemTabbedArea::tg_insertTabContent(int code, const TContent& content, bool restoring)
{
    int index = ResolveDockPlace(TDockPlace(areaKey(), code == kPlaceUnset ? kPlaceEnd : code), this, content.id);
    if (index < 0 || index > count())
        index = count();
    bool numeric = false;
    const qint64 value = content.id.key.toLongLong(&numeric);
    TProject* project = GetProject();
    TFileItem* item = numeric && project != nullptr ? project->findFileItem(TFileItemId(value), m_fileGroupId) : nullptr;
    if (item == nullptr)
        return index;

    int inserted = -1;
    {
        // Inserting shows nothing, not even the first tab of an empty area:
        // the view is made when the tab shows.
        const QScopedValueRollback<bool> inserting(m_inserting, true);
        inserted = insertTab(index, nullptr, item->icon(), item->listName(), QString(), item->tabColor(),
                             FileItemDisplayName(*item), QVariant::fromValue(item->id), false);
    }
    project->setItemOpen(item, true, restoring);
    return inserted;
}

TContent TFileItemTabbedArea::tg_contentAt(int index) const
{
    const TFileItemId id = fileItemIdAt(index);
    if (!id.isValid())
        return {};
    return TContent(QByteArrayLiteral("File"), QByteArray::number(qint64(id.value())));
}

void TFileItemTabbedArea::tg_updateTab(int index)
{
    TTabGroup::tg_updateTab(index);
    auto* view = qobject_cast<TDocView*>(contentAt(index));
    TProject* project = GetProject();
    if (view == nullptr || project == nullptr)
        return;
    if (TFileItem* item = project->findFileItem(fileItemIdAt(index), m_fileGroupId))
        item->setTabColor(view->tabColor(false));
}

QWidget* TFileItemTabbedArea::createTabContent(int index)
{
    if (m_inserting)
        return nullptr;
    const auto& suspended = FileItemTabbedAreaHooks().fileOpeningSuspended;
    if (suspended && suspended())
        return nullptr;
    TProject* project = GetProject();
    const TFileItemId id = fileItemIdAt(index);
    if (project == nullptr || !id.isValid())
        return nullptr;
    IDocView* view = project->viewForFileItem(this, id);
    return view != nullptr ? view->viewWidget() : nullptr;
}

QMimeData* TFileItemTabbedArea::createDragMimeData(int index)
{
    TDocView* view = docViewAt(index);
    if (view == nullptr || view->viewDocument() == nullptr)
        return nullptr;
    TDocViewPlacement origin = TDocViewPlacement::forPlace(m_fileGroupId, TDockPlace(areaKey(), index));
    origin.documentId = view->viewDocument()->sessionId();
    return new TDocViewMimeData(view, true, origin);
}

void TFileItemTabbedArea::updateTabBar()
{
    TTabGroup::updateTabBar();
    updatePlaceholder();
}

QWidget* TFileItemTabbedArea::contentAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    const QVariant identity = tabBar()->tabData(index);
    for (int i = 0; i < pageStack()->count(); ++i) {
        auto* wrapper = qobject_cast<TPanelWrapper*>(pageStack()->widget(i));
        if (wrapper != nullptr && wrapper->identity() == identity)
            return wrapper->content();
    }
    return nullptr;
}

// ---- The file items

TFileItemId TFileItemTabbedArea::fileItemIdAt(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return FileTabIdOfVariant(tabBar()->tabData(index));
}

TFileItemId TFileItemTabbedArea::currentFileItemId() const
{
    return fileItemIdAt(currentIndex());
}

QList<TFileItem*> TFileItemTabbedArea::fileItemsInTabOrder(const TMetaDocument* type) const
{
    QList<TFileItem*> items;
    const TProject* project = GetProject();
    if (project == nullptr)
        return items;
    for (int i = 0; i < count(); ++i) {
        TFileItem* item = project->findFileItem(fileItemIdAt(i), m_fileGroupId);
        if (item != nullptr && (type == nullptr || item->metaDocument == type))
            items.append(item);
    }
    return items;
}

TDocView* TFileItemTabbedArea::docViewAt(int index) const
{
    return qobject_cast<TDocView*>(contentAt(index));
}

TDocView* TFileItemTabbedArea::currentDocView() const
{
    return docViewAt(currentIndex());
}

int TFileItemTabbedArea::indexOfDocView(const TDocView* view) const
{
    if (view == nullptr)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (docViewAt(i) == view)
            return i;
    }
    return -1;
}

void TFileItemTabbedArea::activateCurrentFile(int mode)
{
    const TFileItemId id = currentFileItemId();
    if (TProject* project = GetProject(); project != nullptr && id.isValid())
        project->activateFileItem(id, false, BTakeFocus(mode != 0));
    update();
}

void TFileItemTabbedArea::clearTabSelection() {}

void TFileItemTabbedArea::_TabBarCheckBoxClicked() {}

void TFileItemTabbedArea::_FileItemCheckBoxClicked(bool) {}

void TFileItemTabbedArea::makeActiveArea()
{
    auto* workspace = qobject_cast<TDocWorkspace*>(window());
    AEditArea* editArea = workspace != nullptr ? workspace->editArea() : qobject_cast<AEditArea*>(GetMainEditArea());
    if (editArea != nullptr)
        editArea->ea_setActiveTabGroup(this, false);
    else if (TDockSpace* space = DockSpaceOf(this))
        space->setActiveTabGroup(this);
}

void TFileItemTabbedArea::_TabBarClicked(int index)
{
    if (index < 0 || index == currentIndex())
        makeActiveArea();
}

void TFileItemTabbedArea::_TabCloseRequested(int index)
{
    const TFileItemId id = fileItemIdAt(index);
    TProject* project = GetProject();
    if (project == nullptr || !id.isValid())
        return;
    const TFileItemId next = FileTabIdOfVariant(tabAfterClosing(tabBar()->tabData(index)));
    project->closeFileItemTab(id, next);
}

void TFileItemTabbedArea::updateTabOrder()
{
    if (!m_tabsMoved)
        return;
    m_tabsMoved = false;
    TDockSpace* space = DockSpaceOf(this);
    if (space != nullptr && space->numberFileItems()) {
        if (TProject* project = GetProject())
            project->sortGroup(m_fileGroupId);
    }
}

// ---- Painting and the mouse

void TFileItemTabbedArea::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    TStyleOptionTabGroupFrame option;
    initFrameOption(&option);
    option.rect = rect();
    option.frameKind = 2;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    if (count() > 0) {
        initFrameOption(&option);
        option.rect = paneRect();
        option.frameKind = 1;
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
}

void TFileItemTabbedArea::mousePressEvent(QMouseEvent* event)
{
    TTabGroup::mousePressEvent(event);
    if (count() == 0) {
        m_placeholder.openButton->setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::RightButton)
            execEmptyAreaMenu(event->globalPosition().toPoint(), nullptr);
    } else {
        makeActiveArea();
    }
    event->accept();
}

// ---- Drag and drop

void TFileItemTabbedArea::dragEnterEvent(QDragEnterEvent* event)
{
    auto* workspace = qobject_cast<TDocWorkspace*>(window());
    if (workspace == nullptr) {
        event->ignore();
        return;
    }
    workspace->wk_acceptDragEnter(event, this);
    if (event->isAccepted())
        RecordDropAction(event);
}

void TFileItemTabbedArea::dragMoveEvent(QDragMoveEvent* event)
{
    auto* workspace = qobject_cast<TDocWorkspace*>(window());
    if (workspace == nullptr) {
        event->ignore();
        return;
    }
    workspace->wk_acceptDragMove(event);
    if (event->isAccepted())
        RecordDropAction(event);
}

void TFileItemTabbedArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (auto* workspace = qobject_cast<TDocWorkspace*>(window()))
        workspace->wk_dragLeave(event);
    else
        event->ignore();
}

void TFileItemTabbedArea::dropEvent(QDropEvent* event)
{
    handleDrop(event);
}

void TFileItemTabbedArea::handleDrop(QDropEvent* event)
{
    // A view takes its own drops.
    for (QWidget* under = childAt(event->position().toPoint()); under != nullptr && under != this;
         under = under->parentWidget()) {
        if (qobject_cast<TDocView*>(under) != nullptr) {
            event->accept();
            return;
        }
    }
    TDeferredDrop deferred(this, event);
    if (MayPostDrop(deferred)) {
        deferred.post();
        return;
    }
    if (DockSpaceOf(this) != nullptr)
        makeActiveArea();
    auto* workspace = qobject_cast<TDocWorkspace*>(window());
    if (workspace == nullptr) {
        event->ignore();
        return;
    }
    workspace->wk_drop(event, TDocViewPlacement::forPlace(m_fileGroupId, TDockPlace(areaKey(), kPlaceEnd)));
}

void TFileItemTabbedArea::_postedDropEvent(TMimeDataPtr mimeData)
{
    TMimeData::replayDropEvent(mimeData.get(), [this](QDropEvent* event) { handleDrop(event); });
}

// ---- Hooks of the dock spaces

void InstallFileItemTabbedAreaDockHooks()
{
    TDockSpaceHooks& hooks = DockSpaceHooks();
    hooks.isFileItemArea = [](ATabGroup* group) {
        return dynamic_cast<TFileItemTabbedArea*>(group) != nullptr;
    };
    hooks.fileItemsOfArea = [](ATabGroup* group) {
        auto* area = dynamic_cast<TFileItemTabbedArea*>(group);
        return area != nullptr ? area->fileItemsInTabOrder() : QList<TFileItem*>();
    };
}
