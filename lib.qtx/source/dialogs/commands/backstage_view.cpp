#include "lib.qtx/source/dialogs/commands/backstage_view.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "lib.qtx/source/actions/shortcuts/key_names.h"
#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"
#include "lib.qtx/source/dialogs/commands/backstage_page.h"

#include <QtCore/QDataStream>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

namespace {

QToolButton* MakeButton(QWidget* parent, const QString& toolTip, const QString& whatsThis)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    button->setWhatsThis(whatsThis);
    return button;
}

QRect DesktopRect()
{
    const TBackstageHooks& hooks = BackstageHooks();
    if (hooks.desktopRect)
        return hooks.desktopRect();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TBackstageHooks& BackstageHooks()
{
    static TBackstageHooks hooks;
    return hooks;
}

TBackstageView::TBackstageView(QWidget* hostArea, QWidget* mainArea, QWidget* widgetAbove)
    : QWidget(hostArea)
    , m_widgetAbove(widgetAbove)
    , m_hostArea(hostArea)
    , m_mainArea(mainArea)
{
    setObjectName(QStringLiteral("TBackstageView"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font = this->font();
    font.setPointSize(11);
    setFont(font);

    m_pageArea = new QScrollArea(this);
    m_pageArea->setWidgetResizable(true);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    m_pageArea->viewport()->setAutoFillBackground(false);

    m_help = MakeButton(this, {}, {});
    m_help->hide();
    connect(m_help, &QToolButton::clicked, this, [this] {
        QString page = m_currentPage ? m_currentPage->helpPage() : QString();
        if (page.isEmpty())
            page = QStringLiteral("backstage_view");
        if (BackstageHooks().showHelp)
            BackstageHooks().showHelp(page);
    });
    m_hide = MakeButton(this, tr("Hide Window"), {});
    connect(m_hide, &QToolButton::clicked, this, &QWidget::close);
    m_extend = MakeButton(this, tr("Extend / Restore Window"), tr("Cycles through different dimensions."));
    connect(m_extend, &QToolButton::clicked, this, &TBackstageView::_Expand);
    m_float = MakeButton(this, tr("Float / Dock Window"), tr("The file view can float in a separate window."));
    connect(m_float, &QToolButton::clicked, this, &TBackstageView::_ToggleFloat);
    m_thumbnail = new QToolButton(this);
    m_thumbnail->hide();
    connect(m_thumbnail, &QToolButton::clicked, this, &TBackstageView::_Hide);

    m_navigator.createMenu(this, this);
    m_navigator.menu()->show();
    hide();
}

QByteArray TBackstageView::navigatorKeyOfSection(int) const
{
    return {};
}

int TBackstageView::sectionOfKind(int) const
{
    return 0;
}

QObject* TBackstageView::contextObject() const
{
    return nullptr;
}

void TBackstageView::writeState(TArchiveSerializer& writer, const char* key) const
{
    const TArchiveWriteSection section(writer, TArchiveKey(key));
    writer.writeInt(m_dimension, TArchiveKey("pla"));
    writer.writeBool(isVisible(), TArchiveKey("vis"));
}

void TBackstageView::readState(TArchiveDeserializer& reader, const char* key)
{
    const TArchiveReadSection section(reader, TArchiveKey(key));
    const qint32 dimension = reader.readInt(m_dimension, TArchiveKey("pla"));
    // A damaged value keeps the current placement.
    if (dimension >= 0 && dimension <= 3)
        m_dimension = dimension;
    m_visibleOnRestore = reader.readBool(false, TArchiveKey("vis"));
}

QAction* TBackstageView::addPage(TBackstagePage* page, const TGroupSpec& group)
{
    const QString title = page->windowTitle();
    QAction* action = m_navigator.addEntry(title.toUtf8(), page->icon(), title, group,
                                           [this, page](const QByteArray&) { showPage(page, true); });
    m_pages.append(page);
    m_pageOfAction.insert(action, page);
    page->hide();
    m_leftWidth = m_navigator.adjustWidth(false) + 16;
    return action;
}

bool TBackstageView::isPageEnabled(TBackstagePage* page) const
{
    return page && page->isAvailable(contextObject());
}

void TBackstageView::showPage(TBackstagePage* page, bool activate)
{
    if (!page)
        return;
    if (m_currentPage && m_currentPage != page)
        m_currentPage->rememberEntry();
    for (TBackstagePage* other : std::as_const(m_pages))
        other->hide();
    if (m_pageArea->widget() != page) {
        if (QWidget* previous = m_pageArea->takeWidget())
            previous->setParent(this);
        m_pageArea->setWidget(page);
    }
    m_currentPage = page;
    page->setAutoFillBackground(false);
    page->show();
    page->setContextObject(contextObject());
    for (auto it = m_pageOfAction.constBegin(); it != m_pageOfAction.constEnd(); ++it)
        it.key()->setEnabled(isPageEnabled(it.value()));
    if (QAction* action = m_pageOfAction.key(page))
        action->setChecked(true);
    if (activate)
        page->setFocus();
    layoutView();
}

void TBackstageView::pageSelected(TBackstagePage* page)
{
    QTimer::singleShot(1, this, &TBackstageView::_SetupThumbnail);
    QTimer::singleShot(1, this, &TBackstageView::_EnsureEnabledPage);
    update();
    if (isPageEnabled(page))
        showPage(page, true);
}

void TBackstageView::setHelpButtonVisible(bool visible)
{
    m_help->setVisible(visible);
    layoutView();
}

QString TBackstageView::headerHtml()
{
    const TBackstageHooks& hooks = BackstageHooks();
    QString detail;
    QString title = hooks.contextTitle ? hooks.contextTitle(contextObject(), &detail) : QString();
    const QString key = title + QChar(1) + detail;
    if (key == m_headerKey && !m_headerHtml.isEmpty())
        return m_headerHtml;
    if (title.startsWith(QLatin1String("<b>")) && title.endsWith(QLatin1String("</b>")))
        title = title.mid(3, title.size() - 7);
    QString html = QStringLiteral("<span style=\"font-size:15pt;\"><b>%1</b></span>").arg(tr("CURRENT FILE"));
    html += QStringLiteral("<br>");
    html += QStringLiteral("<span style=\"font-size:11pt;\"><b>%1</b></span>")
                .arg(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"));
    if (!detail.isEmpty())
        html += QStringLiteral(" (") + detail.toHtmlEscaped() + QStringLiteral(")");
    m_headerKey = key;
    m_headerHtml = html;
    return html;
}

void TBackstageView::layoutView()
{
    m_thumbnail->move(10, 5);
    if (isDocked()) {
        QWidget* area = m_dimension == 3 ? m_mainArea.data() : m_hostArea.data();
        if (area) {
            QRect rect = area->contentsRect();
            if (m_dimension == 1)
                rect.adjust(5, 0, -5, -4);
            if (m_widgetAbove && m_widgetAbove->isVisible())
                rect.setTop(rect.top() + m_widgetAbove->sizeHint().height());
            if (parentWidget() == area)
                setGeometry(rect);
            raise();
        }
    }
    int right = width() - 5;
    for (QToolButton* button : {m_hide, m_extend, m_float}) {
        button->move(right - button->width(), 4);
        right = button->x() - 5;
    }
    m_help->move(m_float->x() - 21 - m_help->width(), 4);
    int header = m_hide->height() + 8;
    header = qMax(header, m_thumbnail->isVisible() ? m_thumbnail->height() + 10 : 80);
    m_headerHeight = header;
    if (QMenu* menu = m_navigator.menu()) {
        menu->move(12, header + 9);
        menu->resize(menu->sizeHint());
        setMinimumSize(menu->x() + menu->width(), menu->y() + menu->height());
    }
    m_pageArea->setGeometry(QRect(QPoint(m_leftWidth, header), QPoint(width() - 1, height() - 1)));
}

void TBackstageView::dockTo(int dimension, bool force)
{
    if (dimension == m_dimension && !force)
        return;
    if (m_dimension == 0 && isWindow())
        m_floatingGeometry = saveGeometry();
    m_dimension = dimension;
    QWidget* area = dimension == 3 ? m_mainArea.data() : m_hostArea.data();
    if (area && parentWidget() != area) {
        ++m_floatTransitions;
        setParent(area, Qt::Widget);
        --m_floatTransitions;
    }
    _SetupThumbnail();
    show();
    layoutView();
    m_extend->setEnabled(true);
    activateWindow();
    setFocus();
}

void TBackstageView::floatView()
{
    if (isWindow() && isVisible()) {
        raise();
        activateWindow();
        return;
    }
    ++m_floatTransitions;
    m_dimension = 0;
    const QRect docked(mapToGlobal(QPoint(0, 0)), size());
    QWidget* owner = m_mainArea ? m_mainArea->window() : nullptr;
    setParent(owner, Qt::Window);
    _SetupThumbnail();
    if (m_floatingGeometry.isEmpty() || !restoreGeometry(m_floatingGeometry)) {
        QRect rect = docked.adjusted(50, 50, -50, -50);
        const QRect desktop = DesktopRect();
        if (rect.left() < desktop.left())
            rect.moveLeft(desktop.left() + 50);
        if (rect.top() < desktop.top())
            rect.moveTop(desktop.top() + 50);
        if (rect.right() > desktop.right())
            rect.setRight(desktop.right() - 50);
        if (rect.bottom() > desktop.bottom())
            rect.setBottom(desktop.bottom() - 50);
        if (rect.isValid())
            setGeometry(rect);
    }
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        show();
    layoutView();
    m_extend->setEnabled(false);
    activateWindow();
    setFocus();
    --m_floatTransitions;
}

void TBackstageView::_Expand()
{
    int next = m_dimension;
    switch (m_dimension) {
    case 1: next = 2; break;
    case 2: next = IsControlHeldNow() ? 1 : 3; break;
    case 3: next = 1; break;
    default: return;
    }
    m_lastDockedDimension = m_dimension;
    dockTo(next, false);
}

void TBackstageView::_ToggleFloat()
{
    if (isDocked()) {
        m_lastDockedDimension = m_dimension;
        floatView();
        return;
    }
    const int last = m_lastDockedDimension;
    dockTo(last == 3 || last == 2 ? last : 1, true);
}

void TBackstageView::_show()
{
    if (isWindow() && isVisible() && m_dimension == 0) {
        raise();
        activateWindow();
        return;
    }
    if (m_dimension == 0)
        floatView();
    else
        dockTo(m_dimension, true);
    show();
}

void TBackstageView::_Hide()
{
    if (isDocked())
        hide();
    for (TBackstagePage* page : std::as_const(m_pages))
        page->backstageClosed();
}

void TBackstageView::_Toggle()
{
    if (isVisible() && isDocked()) {
        _Hide();
    } else if (isWindow() && m_dimension == 0) {
        if (isVisible()) {
            hide();
        } else {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        }
    } else {
        _show();
    }
}

void TBackstageView::_RefreshThumbnail()
{
    if (isVisible())
        _SetupThumbnail();
}

void TBackstageView::_SetupThumbnail()
{
    const TBackstageHooks& hooks = BackstageHooks();
    const QPixmap picture = isDocked() && hooks.thumbnail ? hooks.thumbnail(contextObject()) : QPixmap();
    m_thumbnail->setIcon(QIcon(picture));
    m_thumbnail->setIconSize(picture.size());
    m_thumbnail->setVisible(!picture.isNull());
    layoutView();
}

void TBackstageView::_EnsureEnabledPage()
{
    if (m_currentPage && isPageEnabled(m_currentPage))
        return;
    for (TBackstagePage* page : std::as_const(m_pages)) {
        if (isPageEnabled(page)) {
            showPage(page, true);
            return;
        }
    }
}

TBackstageInnerState TBackstageView::saveInnerState() const
{
    if (!isDocked() && !isWindow())
        return m_innerState;
    TBackstageInnerState state;
    QDataStream stream(&state.bytes, QIODevice::WriteOnly);
    stream << qint32(windowState()) << saveGeometry();
    TArchiveSerializer writer(0, QByteArray("innerStates"));
    writeState(writer, "bkv");
    const QByteArray archive = writer.data();
    if (!archive.isEmpty())
        stream << archive;
    return state;
}

void TBackstageView::restoreInnerState(const TBackstageInnerState& state)
{
    m_innerState = state;
    m_visibleOnRestore = false;
    QDataStream stream(state.bytes);
    qint32 windowState = 0;
    QByteArray geometry;
    stream >> windowState >> geometry;
    if (stream.status() != QDataStream::Ok)
        return; // a damaged record keeps the view as it is
    QByteArray archive;
    stream >> archive;
    if (stream.status() == QDataStream::Ok && !archive.isEmpty()) {
        TArchiveDeserializer reader(0, archive, false, false);
        readState(reader, "bkv");
    }
    if (m_dimension == 0) {
        m_floatingGeometry = geometry;
        if (m_visibleOnRestore) {
            floatView();
            setWindowState(Qt::WindowStates(windowState) & ~Qt::WindowMinimized);
        }
    } else if (m_visibleOnRestore) {
        QTimer::singleShot(0, this, &TBackstageView::_show);
    }
}

bool TBackstageView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Left:
        case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
            event->accept();
            return true;
        default: break;
        }
    }
    return QWidget::event(event);
}

void TBackstageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        _Hide();
        return;
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Left:
    case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TBackstageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->position().y() < m_headerHeight) {
        _Hide();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TBackstageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _EnsureEnabledPage();
    if (isDocked() && parentWidget())
        parentWidget()->installEventFilter(this);
    if (m_widgetAbove)
        m_widgetAbove->update();
    layoutView();
    setFocus();
}

void TBackstageView::hideEvent(QHideEvent* event)
{
    if (isDocked() && parentWidget()) {
        parentWidget()->removeEventFilter(this);
        if (m_widgetAbove)
            m_widgetAbove->update();
    } else if (m_dimension == 0 && m_floatTransitions == 0 && isWindow()) {
        m_floatingGeometry = saveGeometry();
    }
    QWidget::hideEvent(event);
}

bool TBackstageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        layoutView();
    return QWidget::eventFilter(watched, event);
}
