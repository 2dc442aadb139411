#include "lib.qtx/source/docking/ribbon_section.h"

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_style_options.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"
#include "lib.qtx/source/docking/ribbon_panel.h"
#include "lib.qtx/source/documents/document.h"
#include "lib.qtx/source/style/schemes/color_scheme.h"
#include "lib.qtx/source/style/schemes/style_colors.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtGui/QActionEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

TRibbonSectionHooks& RibbonSectionHooks()
{
    static TRibbonSectionHooks hooks;
    return hooks;
}

void InstallRibbonSectionHooks()
{
    RibbonHooks().createSection = [](QWidget* ribbon, const QByteArray& key, const QString& title) -> ARibbonSection* {
        return new TRibbonSection(ribbon, key, title);
    };
}

TRibbonSection::TRibbonSection(QWidget* ribbonWidget, const QByteArray& key, const QString& title)
    : ARibbonSection(ribbonWidget, key, QString()), TEventObserver(QByteArrayLiteral("TRibbonSection")),
      ribbon(ribbonWidget)
{
    SetTitle(title);
}

TRibbonSection::~TRibbonSection()
{
    doubleClickTimer.stop();
}

TRibbon* TRibbonSection::ribbonWidget() const
{
    return qobject_cast<TRibbon*>(ribbon);
}

// --- panels ---

void TRibbonSection::addPanel(TRibbonPanel* panel)
{
    panel->setParent(this);
    panels.append(panel);
    // Queued: the panel's pop-up and menus close before the section decides.
    connect(panel, &ARibbonPanel::signalActionTriggered, this, &TRibbonSection::_ActionTriggered,
            Qt::QueuedConnection);
    connect(panel, &ARibbonPanel::signalCanAutoHide, this, &TRibbonSection::_AutoHide);
    minimumTotal = -1;
    panel->installEventFilter(this);
    // Shown first: a hidden panel takes no part in the fitting.
    panel->show();
    layoutPanels(false);
}

TRibbonPanel* TRibbonSection::createPanel(const QString& title, int layoutKind)
{
    auto* panel = new TRibbonPanel(nullptr, title, layoutKind);
    addPanel(panel);
    return panel;
}

ARibbonPanel* TRibbonSection::panelAt(int index) const
{
    return ribbonPanelAt(index);
}

TRibbonPanel* TRibbonSection::ribbonPanelAt(int index) const
{
    return index >= 0 && index < panels.size() ? panels.at(index) : nullptr;
}

// --- title and tab ---

QString TRibbonSection::title() const
{
    return tab() != nullptr ? tab()->text() : ARibbonSection::title();
}

void TRibbonSection::SetTitle(QString text)
{
    if (text == ARibbonSection::title())
        return;
    ARibbonSection::setTitle(text);
    if (tab() != nullptr)
        tab()->setText(text);
    emit signalChangedTitle(text);
}

void TRibbonSection::SetContextTitle(QString text)
{
    sectionContextTitle = text;
    if (tab() != nullptr)
        tab()->setContextTitle(text);
}

void TRibbonSection::setTab(TRibbonTab* newTab)
{
    ARibbonSection::setTab(newTab);
    if (newTab == nullptr)
        return;
    newTab->setContextId(sectionContextIndex);
    newTab->setContextTitle(sectionContextTitle);
    // On the tab the panels' shortcuts work while the section is hidden.
    for (TRibbonPanel* panel : std::as_const(panels)) {
        for (QAction* action : panel->actions()) {
            if (!actions.contains(action))
                actions.append(action);
            newTab->addAction(action);
        }
    }
}

// --- visibility ---

bool TRibbonSection::isShown() const
{
    return !isHidden() || (tab() != nullptr && !tab()->isHidden());
}

void TRibbonSection::requestRibbonLayout()
{
    SendRibbonLayoutRequest(ribbonWidget());
}

void TRibbonSection::setVisible(bool visible)
{
    if (lockCount != 0)
        return;
    // The window flags change under the ribbon: plain show and hide.
    if (isReconfiguring()) {
        ARibbonSection::setVisible(visible);
        return;
    }
    const bool wasShown = isShown();
    TRibbonTab* sectionTab = tab();
    if (sectionTab != nullptr) {
        sectionTab->setContextId(sectionContextIndex);
        sectionTab->setContextTitle(sectionContextTitle);
    }
    if (isPopup() && sectionTab != nullptr) {
        if (shownAsPopup) {
            ARibbonSection::setVisible(visible);
        } else {
            sectionTab->setVisible(visible);
            if (isShown() != wasShown)
                requestRibbonLayout();
        }
        if (!visible)
            shownAsPopup = false;
        return;
    }
    // Showing the tab does not show the section: the ribbon switches to it.
    if (updatingFromTab || !visible || sectionTab == nullptr)
        ARibbonSection::setVisible(visible);
    if (!updatingFromTab && sectionTab != nullptr) {
        sectionTab->setVisible(visible);
        TRibbon* owner = ribbonWidget();
        if (!visible && owner != nullptr && owner->sectionCount() > 0 && owner->isCurrentSection(this))
            owner->ensureValidCurrentSection();
    }
    if (isShown() != wasShown)
        requestRibbonLayout();
}

void TRibbonSection::setVisibleFromTab(bool show)
{
    updatingFromTab = true;
    const auto restore = qScopeGuard([this] { updatingFromTab = false; });
    const bool tabHidden = tab() != nullptr && tab()->isHidden();
    if (tabHidden)
        return;
    if (show)
        this->show();
    else
        hide();
}

void TRibbonSection::showOrHide(bool show)
{
    if (isPopup() && show) {
        if (tab() == nullptr || !tab()->isHidden())
            showAsPopup();
        return;
    }
    setVisibleFromTab(show);
}

void TRibbonSection::showAsPopup()
{
    shownAsPopup = true;
    show();
}

// --- fitting ---

void TRibbonSection::resetPanels()
{
    for (TRibbonPanel* panel : std::as_const(panels)) {
        panel->setCollapsed(false);
        panel->invalidateWidths();
    }
    minimumTotal = -1;
}

void TRibbonSection::prepareCandidateWidths()
{
    int height = -1;
    bool prepared = false;
    for (TRibbonPanel* panel : std::as_const(panels)) {
        if (!panel->candidateWidths().isEmpty())
            continue;
        if (height < 0) {
            int tallest = 0;
            for (TRibbonPanel* other : std::as_const(panels))
                tallest = std::max(tallest, other->height());
            height = sizeHint().height() + 2 + tallest;
        }
        panel->computeCandidateWidths(height);
        prepared = true;
    }
    if (prepared)
        layoutWidth = -1;
    minimumTotal = -1;
}

void TRibbonSection::computeMinimumTotalWidth()
{
    minimumTotal = 0;
    for (TRibbonPanel* panel : std::as_const(panels))
        minimumTotal += panel->minimumPanelWidth() + 2;
}

bool TRibbonSection::panelsFit(int available)
{
    int sum = 0;
    for (TRibbonPanel* panel : std::as_const(panels)) {
        if (!panel->isShown())
            continue;
        const int count = int(panel->candidateWidths().size());
        panel->setCollapsed(count > 1 && panel->widthIndex() == count - 1);
        sum += panel->chosenWidth() + 2;
        if (sum > available)
            return false;
    }
    return true;
}

void TRibbonSection::markFolded(TRibbonPanel* panel)
{
    panel->setCollapsed(true);
    panel->setWidthIndex(std::max(0, int(panel->candidateWidths().size()) - 1));
}

void TRibbonSection::layoutPanels(bool reset)
{
    setUpdatesEnabled(false);
    const auto restore = qScopeGuard([this] { setUpdatesEnabled(true); });

    QRect bounds = rect();
    if (!isPopup()) {
        const QRect corner = reservedCornerRect();
        if (!corner.isNull())
            bounds.setRight(bounds.right() - corner.width());
    }
    if (bounds.isEmpty())
        return;
    if (reset || (isWindow() && (windowFlags() & Qt::Popup) == Qt::Popup))
        resetPanels();
    prepareCandidateWidths();
    if (panels.isEmpty())
        return;
    if (minimumTotal < 0)
        computeMinimumTotalWidth();
    if (bounds.width() == layoutWidth && bounds.top() == layoutTop)
        return;
    layoutWidth = bounds.width();
    layoutTop = bounds.top();
    for (TRibbonPanel* panel : std::as_const(panels))
        panel->setWidthIndex(0);

    const int available = bounds.width() + 2;
    if (available <= minimumTotal) {
        for (TRibbonPanel* panel : std::as_const(panels))
            markFolded(panel);
        return;
    }
    while (!panelsFit(available)) {
        // The panel with the most forms left gives up one; ties go to the later panel.
        TRibbonPanel* narrower = nullptr;
        int most = 0;
        for (TRibbonPanel* panel : std::as_const(panels)) {
            const int remaining = int(panel->candidateWidths().size()) - panel->widthIndex();
            if (remaining > 1 && remaining >= most) {
                most = remaining;
                narrower = panel;
            }
        }
        if (narrower == nullptr)
            break;
        narrower->setWidthIndex(narrower->widthIndex() + 1);
    }
    placePanels();
}

void TRibbonSection::placePanels()
{
    QRect bounds = rect();
    bounds.setTop(bounds.top() + 1);
    bounds.setRight(bounds.right() - 2);
    bounds.setBottom(bounds.bottom() - (isPopup() ? 3 : 1));
    const int usable = bounds.right() - bounds.left() + 1;
    placedTotalWidth = 0;
    placedTotalHeight = 0;
    int x = bounds.left();
    for (TRibbonPanel* panel : std::as_const(panels)) {
        // A hidden panel stays hidden: placing would show it.
        if (!panel->isAllowedVisible() || !panel->isShown())
            continue;
        if (usable <= minimumTotal)
            markFolded(panel);
        QRect place(QPoint(x, bounds.top()), QPoint(x + panel->chosenWidth(), bounds.bottom()));
        const bool fits = place.right() > bounds.left() && place.left() < bounds.right() - 2;
        if (!fits)
            place = QRect();
        panel->placeAt(place);
        QWidget* placed = panel->isCollapsed() && panel->foldedButton() != nullptr ? panel->foldedButton()
                                                                                   : static_cast<QWidget*>(panel);
        // A panel that did not fit takes no room from the ones after it.
        if (fits)
            x = placed->geometry().right() + 1;
        if (usable <= minimumTotal)
            markFolded(panel);
        placedTotalWidth += placed->width();
        placedTotalHeight = std::max(placedTotalHeight, placed->height());
    }
}

// --- pop-up behaviour ---

void TRibbonSection::_AutoHide()
{
    if (isPopup() && isShown() && QApplication::activePopupWidget() == this)
        hide();
}

void TRibbonSection::_ActionTriggered(QAction* action)
{
    if (!isPopup() || action == nullptr || actions.contains(action) || !isShown())
        return;
    if (action->menu<QMenu*>() == nullptr)
        close();
}

bool TRibbonSection::handlePopupPress(QMouseEvent* event)
{
    TRibbonTab* sectionTab = tab();
    if (!isPopup() || sectionTab == nullptr || rect().contains(event->position().toPoint()))
        return false;
    const QPoint global = event->globalPosition().toPoint();
    const QRect tabRect(sectionTab->mapToGlobal(QPoint(0, 0)), sectionTab->size());
    if (!tabRect.contains(global))
        return false;
    if (!doubleClickWindow) {
        // The press closes the pop-up; it must not reopen it.
        setAttribute(Qt::WA_NoMouseReplay);
        return false;
    }
    const QPointF local = sectionTab->mapFromGlobal(event->globalPosition());
    QMouseEvent press(QEvent::MouseButtonPress, local, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers());
    QCoreApplication::sendEvent(sectionTab, &press);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, local, event->globalPosition(), event->button(),
                            event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(sectionTab, &doubleClick);
    return true;
}

bool TRibbonSection::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Timer:
        if (static_cast<QTimerEvent*>(event)->timerId() == doubleClickTimer.timerId()) {
            if (isPopup() && tab() != nullptr) {
                doubleClickWindow = false;
                doubleClickTimer.stop();
            }
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (handlePopupPress(static_cast<QMouseEvent*>(event)))
            return true;
        break;
    case QEvent::LayoutRequest:
        if (!(isWindow() && (windowFlags() & Qt::Popup) == Qt::Popup)) {
            minimumTotal = -1;
            layoutPanels(false);
        }
        break;
    default:
        break;
    }
    return ARibbonSection::event(event);
}

bool TRibbonSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
        auto* panel = qobject_cast<TRibbonPanel*>(watched);
        QAction* action = static_cast<QActionEvent*>(event)->action();
        if (panel != nullptr && panels.contains(panel)) {
            if (event->type() == QEvent::ActionAdded) {
                actions.append(action);
                if (tab() != nullptr)
                    tab()->addAction(action);
            } else {
                if (tab() != nullptr)
                    tab()->removeAction(action);
                actions.removeAll(action);
            }
        }
    }
    return ARibbonSection::eventFilter(watched, event);
}

void TRibbonSection::keyPressEvent(QKeyEvent* event)
{
    if (shownAsPopup && event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    ARibbonSection::keyPressEvent(event);
}

void TRibbonSection::paintEvent(QPaintEvent*)
{
    if (!isPopup())
        return;
    QPainter painter(this);
    TRibbonStyleOption option;
    option.initFrom(this);
    option.rect.setHeight(option.rect.height() - 1);
    style()->drawControl(CE_RibbonPanelBackground, &option, &painter, ribbon);
    const TStyleColors* colors = CurrentStyleColors();
    const QColor strip = colors != nullptr ? colors->ribbonPanelPalette.color(QPalette::Mid)
                                           : palette().color(QPalette::Mid);
    painter.fillRect(QRect(0, QWidget::height() - 2, width(), 2), strip);
}

void TRibbonSection::resizeEvent(QResizeEvent* event)
{
    ARibbonSection::resizeEvent(event);
    if (event->size() != event->oldSize())
        layoutPanels(fullLayoutOnResize());
}

void TRibbonSection::showEvent(QShowEvent* event)
{
    ARibbonSection::showEvent(event);
    if (isPopup() && tab() != nullptr) {
        tab()->setPopupShown(true);
        doubleClickWindow = true;
        doubleClickTimer.start(QApplication::doubleClickInterval(), this);
    }
    layoutPanels(false);
    const TRibbonSectionHooks& hooks = RibbonSectionHooks();
    if (notifyRibbonOnShow && hooks.sectionShown)
        hooks.sectionShown(this, hooks.activeDocument ? hooks.activeDocument() : nullptr);
}

void TRibbonSection::hideEvent(QHideEvent* event)
{
    ARibbonSection::hideEvent(event);
    ownedObject.reset();
    if (isPopup() && tab() != nullptr) {
        tab()->setPopupShown(false);
        doubleClickWindow = false;
        doubleClickTimer.stop();
    }
}

void TRibbonSection::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        resetPanels();
        for (TRibbonPanel* panel : std::as_const(panels))
            panel->setFont(font());
        SendRibbonLayoutRequest(this);
        break;
    case QEvent::EnabledChange:
        if (tab() != nullptr)
            tab()->setEnabled(isEnabled());
        break;
    case QEvent::StyleChange:
        resetPanels();
        SendRibbonLayoutRequest(this);
        break;
    default:
        break;
    }
    ARibbonSection::changeEvent(event);
}

// --- events of documents ---

void TRibbonSection::onObservedEvent(int32_t eventNumber, int64_t value, double number, int64_t value2,
                                     const QVariant& variant, TEventPublisher* publisher, int32_t extra)
{
    TGenericEvent relayed;
    relayed.document = dynamic_cast<TDocument*>(publisher);
    relayed.eventNumber = eventNumber;
    relayed.value = value;
    relayed.number = number;
    relayed.value2 = value2;
    relayed.variant = variant;
    relayed.publisher = publisher;
    relayed.extra = extra;
    emit signalGenericEvent(&relayed);
}
