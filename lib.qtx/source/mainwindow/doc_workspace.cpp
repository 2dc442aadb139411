#include "lib.qtx/source/mainwindow/doc_workspace.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/application/exit_command.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/application/gui_hooks.h"
#include "lib.qtx/source/application/wait_cursor.h"
#include "lib.qtx/source/docking/drag_support.h"
#include "lib.qtx/source/docking/main_window_hooks.h"
#include "lib.qtx/source/docking/rename_dialog.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/doc_mime_data.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/documents/save_question.h"
#include "lib.qtx/source/documents/task_scopes.h"
#include "lib.qtx/source/mainwindow/doc_view.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyleOptionDockWidget>

#include <memory>

namespace {

class TAutoSetting_DocWorkspace final : public TAutoSetting
{
public:
    TAutoSetting_DocWorkspace()
        : TAutoSetting(102, "DocWorkspace", 7)
    {
    }

    void read(TArchiveDeserializer& reader) override
    {
        TDocWorkspaceSettings& values = DocWorkspaceSettings();
        values.filePathInTitleBar = reader.readBool(values.filePathInTitleBar, "filePathInTitleBar");
    }

    void write(TArchiveSerializer& writer) override
    {
        writer.writeBool(DocWorkspaceSettings().filePathInTitleBar, "filePathInTitleBar");
    }
};

TAutoSetting_DocWorkspace gDocWorkspaceSettingsGroup;

// The style's edit-area panel. The style's primitives header cannot join
// the docking headers (both declare the tab group's frame option).
constexpr auto kDocWorkspaceEditAreaPanel = QStyle::PrimitiveElement(QStyle::PE_CustomBase + 8);

QStringList DocWorkspacePathTexts(const TPathVector& paths)
{
    QStringList texts;
    texts.reserve(paths.size());
    for (const TPath& path : paths)
        texts.append(path.text());
    return texts;
}

TPathVector DocWorkspaceLocalPaths(const QMimeData* data)
{
    TPathVector paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(TPath(url.toLocalFile()));
    }
    return paths;
}

// Documents forget that they were asked to close: the close was cancelled.
void DocWorkspaceAfterCancelledClose()
{
    if (TDocManager* manager = GetDocManager()) {
        for (const TRetainPtr<TDocument>& document : manager->liveDocuments())
            document->doc_setClosing(false);
    }
}

void DocWorkspaceActivateFirstView(const QList<TRetainPtr<TDocument>>& documents)
{
    if (documents.isEmpty() || !documents.first() || !documents.first()->hasViews())
        return;
    documents.first()->views().first()->activateView();
}

QPoint DocWorkspaceBelowButton(const QAbstractButton* button)
{
    return button->mapToGlobal(button->rect().bottomLeft());
}

} // namespace

bool IsScriptRunning()
{
    const TGuiApplication* application = TheGuiApplication();
    return application && application->isRunningScript();
}

TDocWorkspaceSettings& DocWorkspaceSettings()
{
    static TDocWorkspaceSettings settings;
    return settings;
}

TDocWorkspaceHooks& DocWorkspaceHooks()
{
    static TDocWorkspaceHooks hooks;
    return hooks;
}

// ------------------------------------------------------------- edit area

AEditArea::AEditArea()
    : QFrame(nullptr)
    , ACenter(this, QByteArrayLiteral("EditArea"), TContentId(QByteArrayLiteral("Center"), QByteArrayLiteral("EditArea")))
{
    setAutoFillBackground(true);
}

AEditArea::~AEditArea() = default;

QString AEditArea::contentText(int) const
{
    return {};
}

void AEditArea::attachWidget(QWidget* widget)
{
    m_attachedWidgets.append(widget);
}

void AEditArea::showAttachedWidgets()
{
    const QList<QPointer<QWidget>> widgets = std::exchange(m_attachedWidgets, {});
    for (const QPointer<QWidget>& widget : widgets) {
        if (widget)
            widget->show();
    }
}

void AEditArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QStyleOption option;
    option.initFrom(this);
    option.rect = rect();
    style()->drawPrimitive(kDocWorkspaceEditAreaPanel, &option, &painter, this);

    const QRect captionRect = ea_captionRect();
    if (captionRect.isEmpty())
        return;
    const TStyleColors* colors = CurrentStyleColors();
    const QColor captionColor =
        colors ? colors->ribbonCaptionPalette.color(QPalette::Window) : palette().color(QPalette::Window);
    painter.fillRect(captionRect, captionColor);
    QString title;
    const QIcon icon = ea_caption(title);
    QStyleOptionDockWidget caption;
    caption.initFrom(this);
    caption.rect = captionRect;
    caption.title = title;
    style()->drawControl(QStyle::CE_DockWidgetTitle, &caption, &painter, this);
    if (!icon.isNull()) {
        const int side = qMax(0, captionRect.height() - 4);
        icon.paint(&painter, QRect(captionRect.left() + 2, captionRect.top() + 2, side, side));
    }
}

// ------------------------------------------------------- the workspace

TDocWorkspace::TDocWorkspace(const QString& name, const QByteArray& registryName, const QByteArray& menuBarKey,
                             int windowOptions)
    : TWorkspace(nullptr, name, QByteArrayLiteral("AppMainWindow"), registryName, 1, menuBarKey,
                 windowOptions | kDocWorkspaceWindowOptions)
{
    if (TDocManager* manager = GetDocManager()) {
        connect(manager, &TDocManager::signalDocumentUpdatedChangeStatus, this,
                &TDocWorkspace::_DocumentUpdatedChangeStatus, Qt::QueuedConnection);
    }
    setAcceptDrops(true);
}

TDocWorkspace::~TDocWorkspace() = default;

TDocView* TDocWorkspace::ActiveDocView()
{
    return GetActiveDocView();
}

TDocument* TDocWorkspace::ActiveDocument()
{
    return GetActiveDocument();
}

QString TDocWorkspace::ComposeTitle(const QString& workspaceName, const QString& projectName, const TDocView* view,
                                    bool filePathInTitleBar)
{
    if (!view) {
        if (projectName.isEmpty())
            return workspaceName;
        return QStringLiteral("%1 / %2").arg(workspaceName, projectName);
    }
    QString document;
    TDocument* viewed = view->document();
    if (filePathInTitleBar && viewed && viewed->hasFilePath())
        document = viewed->doc_fileNamesText(41);
    if (document.isEmpty())
        document = view->contentText(0);
    if (projectName.isEmpty())
        return QStringLiteral("%1 / %2").arg(workspaceName, document);
    return QStringLiteral("%1 / %2 / %3").arg(workspaceName, projectName, document);
}

// --- virtual operations

QStatusBar* TDocWorkspace::wk_activeStatusBar() const
{
    TDocView* view = GetActiveDocView();
    return view ? view->dv_statusBar() : nullptr;
}

TDocument* TDocWorkspace::wk_previousDocumentOfType(const QByteArray&) const
{
    return nullptr;
}

TDocument* TDocWorkspace::wk_activeDocumentOfType(const QByteArray&) const
{
    return nullptr;
}

bool TDocWorkspace::wk_acceptDragEnter(QDropEvent* event, QWidget*)
{
    if (!IsWorkspaceDropAllowed(event))
        return false;
    if (wk_canAcceptMime(event->mimeData())) {
        wk_acceptDragMove(event);
        return event->isAccepted();
    }
    event->setAccepted(false);
    return false;
}

void TDocWorkspace::wk_acceptDragMove(QDropEvent* event)
{
    if (!IsWorkspaceDropAllowed(event))
        return;
    if (!wk_canAcceptMime(event->mimeData())) {
        event->setAccepted(false);
        return;
    }
    // A view keeps the action the keys chose; files are always copied in.
    if (qobject_cast<const TDocViewMimeData*>(event->mimeData()))
        event->setDropAction(event->proposedAction());
    else
        event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TDocWorkspace::wk_dragLeave(QEvent* event)
{
    event->accept();
}

void TDocWorkspace::wk_drop(QDropEvent* event, const TDocViewPlacement& placement)
{
    if (!IsWorkspaceDropAllowed(event))
        return;
    const QMimeData* data = event->mimeData();
    if (!wk_canAcceptMime(data)) {
        event->setAccepted(false);
        return;
    }
    const int kind = int(event->dropAction());
    if (const auto* viewData = qobject_cast<const TDocViewMimeData*>(data)) {
        IDocView* view = viewData->view();
        TDocument* document = view ? view->viewDocument() : viewData->document();
        const bool quitting = IsQuittingIrreversibly();
        if (kind == Qt::MoveAction && view && view->viewWidget() && view->viewWidget()->window() == this) {
            // Its own window: the view moves, the document does not open again.
            if (m_editArea)
                m_editArea->ea_dropView(viewData->sourcePlacement(), placement);
            event->accept();
            return;
        }
        if (kind == Qt::MoveAction && !quitting && document) {
            if (TProject* project = GetProject())
                project->insertDoc(TRetainPtr<TDocument>(document), EVisibility::Persistent, placement,
                                   EExecution::Asynchronous);
            event->accept();
            return;
        }
        if (kind != Qt::CopyAction || quitting) {
            event->setAccepted(false);
            return;
        }
        if (document && wk_openViewOf(document)) {
            event->accept();
            return;
        }
    }
    if (wk_dropFiles(kind, placement, data, int(event->proposedAction())))
        event->accept();
    else
        event->setAccepted(false);
}

bool TDocWorkspace::wk_dropFiles(int, const TDocViewPlacement& placement, const QMimeData* data, int)
{
    const TPathVector paths = DocWorkspaceLocalPaths(data);
    TDocManager* manager = GetDocManager();
    if (paths.isEmpty() || !manager || !manager->commonTypeOfPaths(DocWorkspacePathTexts(paths)))
        return false;
    if (qobject_cast<const TMimeData*>(data)) {
        const auto& mayOpen = GuiHooks().dropMayOpenFiles;
        if (mayOpen && !mayOpen(data))
            return false;
    }
    static const bool registered = [] {
        RegisterPlacementMetaTypes();
        return true;
    }();
    (void)registered;
    // Queued: the drop returns to the drag loop before anything opens.
    return QMetaObject::invokeMethod(this, "_OpenFiles", Qt::QueuedConnection, Q_ARG(TPathVector, paths),
                                     Q_ARG(TDocViewPlacement, placement));
}

bool TDocWorkspace::wk_openViewOf(TDocument* document)
{
    const auto& open = DocWorkspaceHooks().openViewIn;
    return document && open && open(document, this, 2);
}

bool TDocWorkspace::wk_canAcceptMime(const QMimeData* data) const
{
    if (!data)
        return false;
    if (qobject_cast<const TDocViewMimeData*>(data))
        return true;
    if (!data->hasUrls())
        return false;
    const TDocManager* manager = GetDocManager();
    return manager && manager->anyTypeAcceptsUrls(data->urls());
}

void TDocWorkspace::wk_save()
{
    TDocument* document = GetActiveDocument();
    if (reportCommandState(document && document->doc_canSave(false)))
        document->doc_save(this, {}, false);
}

void TDocWorkspace::wk_saveAs()
{
    TDocument* document = GetActiveDocument();
    if (reportCommandState(document && !document->doc_isTypeVirtual()))
        document->doc_letUserSelectNameAndOptionsForLaterSaving(this, false, TSaveRequest(2), {}, {}, {});
}

void TDocWorkspace::wk_saveAll()
{
    TDocManager* manager = GetDocManager();
    if (!reportCommandState(manager && manager->isAnyDocumentModified()))
        return;
    TCloseRequest request;
    request.kind = TCloseRequest::kSaveAll;
    (void)AskSaveBeforeClosing(this, request);
}

void TDocWorkspace::wk_revertToSaved()
{
    TDocument* document = GetActiveDocument();
    const bool enabled =
        document && document->hasFilePath() && (document->doc_isModified() || !document->isFileOnDisk());
    if (reportCommandState(enabled))
        document->doc_revert(!document->isFileOnDisk());
}

void TDocWorkspace::wk_renameDocument()
{
    TDocument* document = GetActiveDocument();
    if (reportCommandState(document && document->doc_canRename(false)))
        document->doc_renameWithDialog(this);
}

void TDocWorkspace::wk_deleteDocument()
{
    TDocument* document = GetActiveDocument();
    if (reportCommandState(document && document->doc_canDelete(false, nullptr)))
        AskDeleteDocumentFile(document);
}

QList<TRetainPtr<TDocument>> TDocWorkspace::wk_openFiles(const TPathVector& paths, TMetaDocument* documentType,
                                                         bool userRequest)
{
    TDocManager* manager = GetDocManager();
    if (!manager)
        return {};
    return manager->openFilesOfType(this, DocWorkspacePathTexts(paths), documentType, false, false,
                                    userRequest ? TDocManager::kOpenTypeFlag : TDocManager::kOpenPlain,
                                    TOpenContext(), TDocViewPlacement::makeDefault());
}

void TDocWorkspace::wk_afterClose()
{
    if (QWidget* monitor = DocWorkspaceHooks().inputEventMonitor ? DocWorkspaceHooks().inputEventMonitor() : nullptr)
        delete monitor;
    if (TProject* project = GetProject()) {
        if (project->isDefaultProject())
            project->saveDefaultProjectIfDirty();
        else if (project->isProjectModified())
            project->saveProject();
        project->endProject();
    }
    if (TDocManager* manager = GetDocManager()) {
        for (const TRetainPtr<TDocument>& document : manager->liveDocuments()) {
            if (document->hasViews())
                document->doc_setClosing(true);
        }
    }
}

// --- slots

void TDocWorkspace::_ActShowInputEventMonitor()
{
    const TDocWorkspaceHooks& hooks = DocWorkspaceHooks();
    QWidget* monitor = hooks.inputEventMonitor ? hooks.inputEventMonitor() : nullptr;
    if (!reportCommandState(true, monitor ? 1 : 0))
        return;
    if (monitor)
        delete monitor;
    else if (hooks.createInputEventMonitor)
        hooks.createInputEventMonitor();
}

void TDocWorkspace::_NewClicked()
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(sender()))
        PopupAlternateMenuAt(DocWorkspaceBelowButton(button));
}

void TDocWorkspace::_OpenClicked()
{
    const auto* button = qobject_cast<const QAbstractButton*>(sender());
    TFileItemTabbedArea* area = nullptr;
    for (QWidget* widget = button ? button->parentWidget() : nullptr; widget && !area; widget = widget->parentWidget())
        area = qobject_cast<TFileItemTabbedArea*>(widget);
    if (!area)
        return;
    if (TProject* project = GetProject())
        project->setActiveFileGroup(area->fileGroupId(), false);
    if (TDocManager* manager = GetDocManager()) {
        manager->setPendingPlacement(std::make_unique<TDocViewPlacement>(
            TDocViewPlacement::forPlace(area->fileGroupId(), TDockPlace(area->areaKey()))));
    }
    PopupMenuAt(DocWorkspaceBelowButton(button));
}

void TDocWorkspace::_SetBestFocus()
{
    if (TDocView* view = GetActiveDocView())
        view->setFocus(Qt::ActiveWindowFocusReason);
    TWorkspace::_SetBestFocus();
}

void TDocWorkspace::_ActAddFavouriteFile()
{
    TDocument* document = GetActiveDocument();
    if (!reportCommandState(document != nullptr))
        return;
    if (document->hasFilePath()) {
        if (TDocManager* manager = GetDocManager())
            manager->addToFavouriteFiles(document);
    } else {
        ShowPleaseSaveFirst(document->doc_displayName(TDocument::kNameWithExtension));
    }
}

void TDocWorkspace::_ActSelectiveClose()
{
    reportCommandState(GetActiveDocument() != nullptr);
}

void TDocWorkspace::_ActSortTabsByNameAZ() {}
void TDocWorkspace::_ActSortTabsByNameZA() {}
void TDocWorkspace::_ActSortTabsByRecentsDate() {}
void TDocWorkspace::_ActSortTabsByOldestDate() {}
void TDocWorkspace::_ActSortTabsByModifFirst() {}
void TDocWorkspace::_ActSortTabsByModifLast() {}

void TDocWorkspace::_ActSave()
{
    wk_save();
}

void TDocWorkspace::_ActSaveAs()
{
    wk_saveAs();
}

void TDocWorkspace::_ActSaveAll()
{
    wk_saveAll();
}

void TDocWorkspace::_ActRevertToSavedDoc()
{
    wk_revertToSaved();
}

void TDocWorkspace::_ActRenameDoc()
{
    wk_renameDocument();
}

void TDocWorkspace::_ActDeleteDoc()
{
    wk_deleteDocument();
}

namespace {

// kind: 0 full path, 1 folder path, 2 folder name, 3 file name, 4 base name.
void DocWorkspaceCopyPathPart(const TDocWorkspace* window, int kind)
{
    TDocument* document = GetActiveDocument();
    if (window->reportCommandState(document && document->hasFilePath()))
        document->copyFileNameText(kind);
}

bool DocWorkspaceFolderCommandEnabled(TDocument* document)
{
    return document && document->doc_canRevealFile() && !document->filePath().isEmpty();
}

} // namespace

void TDocWorkspace::_ActCopyFullFilePath()
{
    DocWorkspaceCopyPathPart(this, 0);
}

void TDocWorkspace::_ActCopyFolderName()
{
    DocWorkspaceCopyPathPart(this, 2);
}

void TDocWorkspace::_ActCopyFolderPath()
{
    DocWorkspaceCopyPathPart(this, 1);
}

void TDocWorkspace::_ActCopyFileName()
{
    DocWorkspaceCopyPathPart(this, 3);
}

void TDocWorkspace::_ActCopyFileNameNoExt()
{
    DocWorkspaceCopyPathPart(this, 4);
}

void TDocWorkspace::_ActDocInfo()
{
    TDocument* document = GetActiveDocument();
    const bool offered =
        document && document->type() && document->type()->testFlag(TMetaDocument::EFlag::ShowInformation);
    if (reportCommandState(offered))
        document->doc_showInfo();
}

void TDocWorkspace::_ActOpenDocFolder()
{
    TDocument* document = GetActiveDocument();
    if (reportCommandState(DocWorkspaceFolderCommandEnabled(document)))
        document->revealInFileManager();
}

void TDocWorkspace::_ActCreateFileLink()
{
    TDocument* document = GetActiveDocument();
    const auto& create = DocWorkspaceHooks().createFileLink;
    if (reportCommandState(DocWorkspaceFolderCommandEnabled(document) && create))
        create(document->doc_displayName(TDocument::kNameWithExtension), document->filePath());
}

void TDocWorkspace::_UpdateTitle()
{
    const TProject* project = GetProject();
    const QString projectName = project ? project->projectName() : QString();
    setWindowTitle(ComposeTitle(productTitle(), projectName, GetActiveDocView(),
                                DocWorkspaceSettings().filePathInTitleBar));
}

void TDocWorkspace::_postedDropEvent(TMimeDataPtr data)
{
    TMimeData::replayDropEvent(data.get(), [this](QDropEvent* event) { dropEvent(event); });
}

void TDocWorkspace::_DocumentUpdatedChangeStatus(TDocSessionId id)
{
    TActionRegistry* registry = actionRegistry();
    if (!registry)
        return;
    const TDocument* document = GetActiveDocument();
    if (document && document->sessionId() == id)
        registry->updateActions({"ActSave", "ActRevertToSavedDoc"});
    registry->updateActions({"ActSaveAll"});
}

void TDocWorkspace::_OpenFiles(TPathVector paths, TDocViewPlacement placement)
{
    TDocManager* manager = GetDocManager();
    const QStringList texts = DocWorkspacePathTexts(paths);
    TMetaDocument* type = manager ? manager->commonTypeOfPaths(texts) : nullptr;
    if (!type)
        return;
    std::unique_ptr<TScopedWaitCursor> waitCursor;
    if (paths.size() > 3)
        waitCursor = std::make_unique<TScopedWaitCursor>();
    const QList<TRetainPtr<TDocument>> documents =
        manager->openFilesOfType(this, texts, type, false, false, TDocManager::kOpenPlain, TOpenContext(), placement);
    DocWorkspaceActivateFirstView(documents);
}

void TDocWorkspace::_ActHelpAboutCurrentWindow()
{
    const TDocWorkspaceHooks& hooks = DocWorkspaceHooks();
    if (hooks.layoutDumpTakesHelp && hooks.layoutDumpTakesHelp())
        return;
    QWidget* backstage = wk_backstageView();
    if (backstage && backstage->isVisible() && (!backstage->isWindow() || backstage->isActiveWindow())
        && hooks.backstageHelp) {
        hooks.backstageHelp(backstage);
        return;
    }
    if (TDocView* view = GetActiveDocView(); view && hooks.helpAboutView) {
        hooks.helpAboutView(view);
        return;
    }
    TWorkspace::_ActHelpAboutCurrentWindow();
}

bool TDocWorkspace::_WantedFiles(EFileAction action, EDocType type, const TPathVector& paths)
{
    if (type == EDocType::Project) {
        TProject* project = GetProject();
        if (project && !paths.isEmpty() && project->openProject(this, paths.first().text(), false, {}))
            HideBackstage(this, 1);
        return false;
    }
    TDocManager* manager = GetDocManager();
    const QStringList texts = DocWorkspacePathTexts(paths);
    TMetaDocument* documentType = manager ? manager->commonTypeOfPaths(texts) : nullptr;
    if (!documentType || !documentType->acceptsAll(texts))
        return false;
    QList<TRetainPtr<TDocument>> documents;
    {
        const TValueTaskScope explicitOpen(TaskTagId<kUserExplitlyOpensDoc>());
        std::unique_ptr<TScopedWaitCursor> waitCursor;
        if (paths.size() > 3)
            waitCursor = std::make_unique<TScopedWaitCursor>();
        documents = wk_openFiles(paths, documentType, action == EFileAction::kOpenSafeMode);
        BringToFront(this, true);
        DocWorkspaceActivateFirstView(documents);
        HideBackstage(this, 1);
    }
    return true;
}

// --- events

void TDocWorkspace::closeEvent(QCloseEvent* event)
{
    HideBackstage(this, 0);
    if (IsScriptRunning()) {
        if (TApplication* application = TheApplication())
            emit application->signalWarnUser(tr("It is not possible to close this window while a script is running."));
        event->ignore();
        return;
    }
    if (!closeProcedure()) {
        DocWorkspaceAfterCancelledClose();
        event->ignore();
        return;
    }
    const IMainWindowApplication* application = MainWindowApplication();
    const bool forced = application && application->isForcedQuit();
    TDocManager* manager = GetDocManager();
    if (!forced) {
        closingState() = SaveInnerState();
        if (manager)
            manager->storeViewStates();
    }
    TWorkspace::closeEvent(event);
    if (event->isAccepted()) {
        wk_afterClose();
        if (manager)
            manager->closeAllViews();
        setAnimated(false);
    } else {
        DocWorkspaceAfterCancelledClose();
    }
}

bool TDocWorkspace::closeProcedure()
{
    const IMainWindowApplication* application = MainWindowApplication();
    const bool forced = application && application->isForcedQuit();
    TCloseRequest request;
    // The exit command's close asks no "quit?" question.
    request.kind = ExitCommandDepth() > 0 ? TCloseRequest::kExitCommand : TCloseRequest::kCloseMainWindow;
    const bool mayQuit = forced || IsQuittingIrreversibly() || AskSaveBeforeClosing(this, request);
    if (!mayQuit)
        return false;
    TDocManager* manager = GetDocManager();
    return !manager || manager->canCloseAll();
}

void TDocWorkspace::updateFeedback(QDropEvent* event)
{
    if (event->isAccepted())
        RecordDropAction(event);
}

void TDocWorkspace::dragEnterEvent(QDragEnterEvent* event)
{
    wk_acceptDragEnter(event, m_editArea ? m_editArea->ea_activeTabGroup() : nullptr);
    updateFeedback(event);
}

void TDocWorkspace::dragMoveEvent(QDragMoveEvent* event)
{
    wk_acceptDragMove(event);
    updateFeedback(event);
}

void TDocWorkspace::dragLeaveEvent(QDragLeaveEvent* event)
{
    wk_dragLeave(event);
}

void TDocWorkspace::dropEvent(QDropEvent* event)
{
    TDeferredDrop drop(this, event);
    if (MayPostDrop(drop) && drop.post())
        return;
    wk_drop(event, TDocViewPlacement::makeDefault());
}

bool TDocWorkspace::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}
