#include "lib.qtx/source/mainwindow/doc_view.h"

#include "foundation/containers/object_id.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/application/gui_application.h"
#include "lib.qtx/source/dialogs/progress/status_bar_progress.h"
#include "lib.qtx/source/documents/access_points.h"
#include "lib.qtx/source/documents/doc_manager.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/documents/meta_document.h"
#include "lib.qtx/source/documents/project/project.h"
#include "lib.qtx/source/mainwindow/doc_workspace.h"
#include "lib.qtx/source/mainwindow/file_item_tabbed_area.h"
#include "lib.qtx/source/widgets/widget_fades.h"

#include <QtCore/QPointer>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

namespace {

QPointer<QObject>& DocViewActiveView()
{
    static QPointer<QObject> view;
    return view;
}

TContentId DocViewContentId(const TDocument* document)
{
    TContentId id;
    if (document)
        id.key = QByteArray::number(qlonglong(document->sessionId().value()));
    return id;
}

// The display option of the application for the document's type: whether
// names show their extension.
uint8_t DocViewNameFlags(const TDocument* document)
{
    const TGuiApplication* application = TheGuiApplication();
    if (!application || !document || !document->type())
        return 0;
    return application->showsFileExtension(QString::fromLatin1(document->type()->key()))
               ? uint8_t(TDocument::kNameWithExtension)
               : uint8_t(0);
}

// Depth first, in child order.
QWidget* DocViewMarkedChild(QWidget* parent)
{
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child)
            continue;
        if (child->property("_cm_DefaultFocus").toBool())
            return child;
        if (QWidget* found = DocViewMarkedChild(child))
            return found;
    }
    return nullptr;
}

// Level by level: the first focusable child of this level; without one,
// each child's own levels in order.
QWidget* DocViewFocusableChild(QWidget* parent)
{
    QList<QWidget*> level;
    for (QObject* object : parent->children()) {
        if (auto* child = qobject_cast<QWidget*>(object)) {
            if (child->focusPolicy() != Qt::NoFocus)
                return child;
            level.append(child);
        }
    }
    for (QWidget* child : std::as_const(level)) {
        if (QWidget* found = DocViewFocusableChild(child))
            return found;
    }
    return nullptr;
}

} // namespace

TDocView::TDocView(QWidget* parent, TDocument* document)
    : QWidget(parent)
    , APanel(this, kDocViewDockFlags, DocViewContentId(document))
    , m_document(document)
    , m_id(NewUniqueId())
    , m_proxyClient(this)
{
    if (document) {
        document->addView(this);
        m_joined = true;
        document->addClient(&m_proxyClient);
        if (document->hasFilePath() && !document->isFileOnDisk())
            buildMissingFileOverlay();
        const TMetaDocument* type = document->type();
        TDocManager* manager = document->manager();
        if (manager && document->hasFilePath() && type && !type->testFlag(TMetaDocument::EFlag::NotAFile))
            manager->notifyViewedFile(document->filePaths(), type->key());
        if (manager)
            manager->registerView(this);
        refreshCaption();
    }
}

TDocView::~TDocView()
{
    leaveDocument();
    m_companions.clear();
    m_lastFocusWidget.clear();
    if (DocViewActiveView() == this)
        DocViewActiveView().clear();
    // m_document releases its reference last of the view's own members,
    // after the client left the document.
}

void TDocView::leaveDocument()
{
    TDocument* document = m_document.get();
    if (!document || !m_joined)
        return;
    m_joined = false;
    if (TDocManager* manager = document->manager())
        manager->unregisterView(this);
    document->removeClient(&m_proxyClient, false);
    document->removeView(this);
}

TClientOfDocumentsProxy* TDocView::clientProxy() const
{
    return const_cast<TView_ClientOfDocumentsProxy*>(&m_proxyClient);
}

// --------------------------------------------------------------- overlay

void TDocView::buildMissingFileOverlay()
{
    auto* overlay = new TShadowWidget(this, QColor(255, 0, 0, 255), 0.1f);
    overlay->setObjectName(QStringLiteral("missingFileOverlay"));
    auto* grid = new QGridLayout(overlay);
    grid->addItem(new QSpacerItem(20, 194, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(273, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);

    auto* label = new QLabel(overlay);
    label->setObjectName(QStringLiteral("missingFileLabel"));
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        label->setFont(fonts->font(TFontRegistry::kDefaultRole, TFontRegistry::Bold));
    label->setText(tr("The file cannot be found"));
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(15, 15, 15, 15);
    grid->addWidget(label, 1, 1, 1, 2);

    grid->addItem(new QSpacerItem(273, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addItem(new QSpacerItem(20, 194, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 2);

    overlay->setGeometry(rect());
    m_missingFileOverlay = overlay;
    m_missingFileLabel = label;
}

void TDocView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_missingFileOverlay)
        m_missingFileOverlay->raise();
    for (const auto& entry : m_companions) {
        if (entry.second)
            entry.second->show();
    }
    m_shownOnce = true;
}

void TDocView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    for (const auto& entry : m_companions) {
        if (entry.second)
            entry.second->hide();
    }
}

void TDocView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_missingFileOverlay)
        m_missingFileOverlay->setGeometry(rect());
}

// ------------------------------------------------------------ companions

void TDocView::setCompanion(int key, QWidget* widget)
{
    const auto found = std::lower_bound(m_companions.begin(), m_companions.end(), key,
                                        [](const auto& entry, int value) { return entry.first < value; });
    if (found != m_companions.end() && found->first == key)
        found->second = widget;
    else
        m_companions.insert(found, {key, QPointer<QWidget>(widget)});
}

QWidget* TDocView::companion(int key) const
{
    const auto found = std::lower_bound(m_companions.begin(), m_companions.end(), key,
                                        [](const auto& entry, int value) { return entry.first < value; });
    return found != m_companions.end() && found->first == key ? found->second.data() : nullptr;
}

// ------------------------------------------------------------ operations

void TDocView::dv_close()
{
    if (m_closed)
        return;
    m_closed = true;
    for (auto& entry : m_companions)
        delete entry.second.data();
    m_companions.clear();
    dv_aboutToClose();

    // Held while the document's hooks run; the view's own reference goes
    // with the view.
    const TRetainPtr<TDocument> document = m_document;
    if (document) {
        document->doc_onViewClosing(this);
        leaveDocument();
        document->refreshViewTitles();
        if (!document->hasViews()) {
            document->recordInRecentFiles();
            document->doc_onLastViewClosed();
        }
    }
    // Deleted from the event loop: the view may be closing from one of its
    // own handlers, and callers still ask it whether it closed.
    hide();
    deleteLater();
}

void TDocView::dv_activate(bool keepDocumentActivation)
{
    TFileItemTabbedArea* area = nullptr;
    for (QWidget* widget = parentWidget(); widget && !area; widget = widget->parentWidget())
        area = qobject_cast<TFileItemTabbedArea*>(widget);
    TProject* project = GetProject();
    if (area && project && area->fileGroupId() == project->activeFileGroupId()) {
        const int index = area->indexOfDocView(this);
        if (index >= 0)
            area->tg_setCurrentIndex(index);
        return;
    }
    if (!keepDocumentActivation && project && m_document)
        project->activateItemOfDocument(m_document.get(), false);
}

int TDocView::dv_dropActions(int flags)
{
    if (flags == 0)
        return 0;
    if (flags & 0x20)
        return 2;
    return (flags & 0x20000) ? 1 : 3;
}

bool TDocView::dv_refresh(bool quiet)
{
    if (!quiet)
        update();
    return true;
}

void TDocView::dv_focusDefaultChild()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    QWidget* target = m_lastFocusWidget.data();
    if (!target)
        target = DocViewMarkedChild(this);
    if (!target)
        target = DocViewFocusableChild(this);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TDocView::dv_updateUndo(const TActionRegistry* registry)
{
    TActionRegistry::reportActionState(registry, false);
}

void TDocView::dv_updateRedo(const TActionRegistry* registry)
{
    TActionRegistry::reportActionState(registry, false);
}

void TDocView::_SetFocusOnDefaultChildWidget()
{
    dv_focusDefaultChild();
}

void TDocView::_ActUndo(const TActionRegistry* registry)
{
    dv_updateUndo(registry);
}

void TDocView::_ActUndo2(const TActionRegistry* registry)
{
    dv_updateUndo(registry);
}

void TDocView::_ActRedo(const TActionRegistry* registry)
{
    dv_updateRedo(registry);
}

void TDocView::_ActRedo2(const TActionRegistry* registry)
{
    dv_updateRedo(registry);
}

// ------------------------------------------------------- panel and content

TTabColor TDocView::tabColor(bool) const
{
    TTabColor color;
    if (m_document)
        color.color = m_document->doc_decoration(TDocDecoration{0, QColor()}, false).colour;
    return color;
}

QString TDocView::contentText(int) const
{
    QString caption;
    if (m_document)
        m_document->viewCaptionAndTip(&caption, nullptr, DocViewNameFlags(m_document.get()));
    return caption;
}

QString TDocView::contentHint() const
{
    QString tip;
    if (m_document)
        m_document->viewCaptionAndTip(nullptr, &tip, DocViewNameFlags(m_document.get()));
    return tip;
}

QIcon TDocView::contentIcon() const
{
    return m_document ? m_document->doc_icon(const_cast<TDocView*>(this)) : QIcon();
}

// ------------------------------------------- the document framework's view

void TDocView::refreshCaption()
{
    if (!m_document)
        return;
    QString caption;
    QString tip;
    m_document->viewCaptionAndTip(&caption, &tip, DocViewNameFlags(m_document.get()));
    setWindowTitle(caption);
    setToolTip(tip);
    RefreshViewTab(this);
}

void TDocView::activateView()
{
    dv_activate(false);
}

bool TDocView::queryClose(int argument)
{
    if (m_document && m_document->views().size() < 2) {
        if (!m_document->doc_queryClose(this, argument, false))
            return false;
        dv_storeMemento();
    }
    dv_close();
    return true;
}

TDockPlace TDocView::dockPlace() const
{
    if (const ATabGroup* group = hostGroup())
        return TDockPlace(group->areaKey(), indexInHost());
    return m_place;
}

QIcon TDocView::tabIcon()
{
    return contentIcon();
}

int32_t TDocView::showProgress(const TStatusProgressRecord&, int32_t flags)
{
    return RunStateOfFlags(flags);
}

// ------------------------------------------------------------- functions

int RequestCloseView(TDocView* view, bool flag)
{
    TDocument* document = view ? view->document() : nullptr;
    if (!document)
        return 0;
    if (document->views().size() < 2) {
        if (!document->doc_queryClose(view, 0, flag))
            return 2;
        view->dv_storeMemento();
    }
    return 0;
}

void RefreshViewTab(TDocView* view)
{
    if (!view)
        return;
    if (ATabGroup* group = view->hostGroup()) {
        const int index = view->indexInHost();
        if (index >= 0)
            group->tg_updateTab(index);
    }
    if (view == GetActiveDocView()) {
        if (auto* workspace = qobject_cast<TDocWorkspace*>(GetMainWindow()))
            workspace->_UpdateTitle();
    }
}

void DefineActiveView(QObject* view)
{
    DocViewActiveView() = view;
    if (TDocManager* manager = GetDocManager())
        emit manager->signalNewActiveView(qobject_cast<TDocView*>(view));
}

TDocView* GetActiveDocView()
{
    return qobject_cast<TDocView*>(DocViewActiveView().data());
}

TDocument* GetActiveDocument()
{
    TDocView* view = GetActiveDocView();
    return view ? view->document() : nullptr;
}

bool IsActiveDocumentPresent()
{
    return GetActiveDocument() != nullptr;
}
