#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"

#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_state.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QActionEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionHeader>
#include <QtWidgets/QStyleOptionToolButton>

QColor TabBarBackground()
{
    const QColor color = RibbonNamedColor(QStringLiteral("Ribbon"), QStringLiteral("Tab Bar Background"));
    return color.isValid() ? color : QColor(42, 78, 113);
}

// --- TRibbonTab ---

TRibbonTab::TRibbonTab(const QIcon& icon, const QString& text, TRibbonTabBar* tabBar, int tabKind)
    : QWidget(tabBar), icon(icon), tabBar(tabBar), tabKind(tabKind)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    setAttribute(Qt::WA_Hover);
    setText(text);
    margin = 3;
}

IRibbonState* TRibbonTab::ribbon() const
{
    return tabBar != nullptr ? tabBar->ribbon() : nullptr;
}

void TRibbonTab::setText(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == tabText)
        return;
    tabText = upper;
    hasText = true;
    updateLabel();
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

void TRibbonTab::setContextId(int id)
{
    tabContextId = id;
    if (header != nullptr)
        header->contextId = id;
}

void TRibbonTab::setCurrent(bool on)
{
    current = on;
    updateLabel();
}

void TRibbonTab::setPopupShown(bool on)
{
    popupShown = on;
    repaint();
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        setAttribute(Qt::WA_UnderMouse, false);
}

void TRibbonTab::updateLabel()
{
    hintsValid = false;
    if (hasText) {
        QSizePolicy policy = sizePolicy();
        if (policy.hasHeightForWidth()) {
            policy.setHeightForWidth(false);
            setSizePolicy(policy);
        }
    }
    updateGeometry();
    update(contentsRect());
}

QSize TRibbonTab::sizeHint() const
{
    if (!hintsValid)
        minimumSizeHint();
    return sizeHintCache;
}

QSize TRibbonTab::minimumSizeHint() const
{
    if (hintsValid && sizePolicy() == cachedSizePolicy)
        return minimumSizeHintCache;
    ensurePolished();
    hintsValid = true;
    sizeHintCache = sizeForWidth(-1);
    QSize minimum = sizeHintCache;
    if (hasText) {
        minimum = QSize(sizeForWidth(0).width(), sizeForWidth(16777215).height());
        if (sizeHintCache.height() < minimum.height())
            minimum.setHeight(sizeHintCache.height());
    }
    // Every tab is as high as the strip, whatever its font.
    sizeHintCache.setHeight(RibbonTabBarHeight() - 1);
    minimumSizeHintCache = minimum;
    cachedSizePolicy = sizePolicy();
    return minimum;
}

QSize TRibbonTab::sizeForWidth(int width) const
{
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    int hextra = 2 * margin;
    const int vextra = 2 * margin;
    const int smallIcon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    if (!icon.isNull() && smallIcon != 0)
        hextra += smallIcon + 2 * margin;
    // A tab is always wide enough for its context's title.
    const QString measured = tabContextTitle.size() > tabText.size() ? tabContextTitle : tabText;
    const QFontMetrics metrics = fontMetrics();
    QRect bounds;
    if (!measured.isEmpty()) {
        const int alignment = int(QStyle::visualAlignment(layoutDirection(), Qt::AlignCenter));
        const int available = (width < 0 ? 2000 : width) - (hextra + 2);
        bounds = metrics.boundingRect(0, 0, available, 2000, alignment & ~int(Qt::AlignCenter), measured);
    } else {
        bounds = QRect(0, 0, metrics.averageCharWidth(), metrics.lineSpacing());
    }
    const QSize size(bounds.width() + hextra + 2 + 2 * metrics.horizontalAdvance(QLatin1Char('X')),
                     bounds.height() + vextra);
    return size.expandedTo(minimumSize());
}

void TRibbonTab::paintEvent(QPaintEvent* event)
{
    QStyleOptionHeader option;
    option.initFrom(this);
    option.icon = icon;
    option.text = fontMetrics().elidedText(tabText, Qt::ElideRight, option.rect.adjusted(2, 0, -2, 0).width());
    option.textAlignment = Qt::AlignCenter;
    if (!event->rect().intersects(option.rect))
        return;
    option.state &= ~(QStyle::State_Selected | QStyle::State_Sunken);
    const IRibbonState* state = ribbon();
    if (state != nullptr && (state->isFolded() || state->isBackstageShown())) {
        if (popupShown)
            option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    } else if (current) {
        option.state |= QStyle::State_Selected;
    }
    QPainter painter(this);
    if (!DrawsRibbonElements(this)) {
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        return;
    }
    DrawRibbonElement(ERibbonElement::TabBackground, option, &painter, this);
    if (tabKind != 1)
        DrawRibbonElement(ERibbonElement::TabLabel, option, &painter, this);
}

void TRibbonTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    IRibbonState* state = ribbon();
    if (state != nullptr && state->isBackstageShown())
        state->hideBackstage();
    if (!current || (state != nullptr && state->isFolded() && !popupShown)) {
        emit signalPressedTab(this);
        update();
    }
    // The ribbon sees the press too.
    event->ignore();
}

void TRibbonTab::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        update();
}

void TRibbonTab::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
    QWidget::mouseDoubleClickEvent(event);
}

// --- TContextHeader ---

TContextHeader::TContextHeader(TRibbonTab* tab)
    : firstTab(tab), lastTab(tab), contextId(tab->contextId()), title(tab->contextTitle())
{
    tab->header = this;
}

TContextHeader::~TContextHeader()
{
    if (firstTab != nullptr && firstTab->header == this)
        firstTab->header = nullptr;
}

// --- TRibbonTabBar ---

TRibbonTabBar::TRibbonTabBar(QWidget* ribbon) : QWidget(ribbon) {}

IRibbonState* TRibbonTabBar::ribbon() const
{
    return dynamic_cast<IRibbonState*>(parentWidget());
}

int TRibbonTabBar::addTab(const QIcon& icon, const QString& text, int tabKind)
{
    auto* tab = new TRibbonTab(icon, text, this, tabKind);
    connect(tab, &TRibbonTab::signalPressedTab, this, &TRibbonTabBar::_ActivateTab);
    tabs.append(tab);
    const int index = int(tabs.size()) - 1;
    if (tabs.size() == 1)
        setCurrentIndex(0, false);
    else if (index <= current)
        ++current;
    const IRibbonState* state = ribbon();
    if (state == nullptr || !state->isFolded()) {
        for (int i = 0; i < tabs.size(); ++i)
            tabs.at(i)->setCurrent(i == current);
    }
    if (isVisible())
        tab->show();
    layoutTabs();
    return index;
}

QAction* TRibbonTabBar::addActionButton(QAction* action)
{
    addAction(action);
    auto* button = new TRibbonToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QList<QSize> sizes = action->icon().availableSizes(QIcon::Normal, QIcon::Off);
    if (!sizes.isEmpty())
        button->setIconSize(sizes.first());
    action->setIconText(action->text());
    button->setDefaultAction(action);
    buttons.append(button);
    button->show();
    layoutTabs();
    return action;
}

void TRibbonTabBar::setCurrentIndex(int index, bool force)
{
    if (index < 0 || index >= tabs.size())
        return;
    const IRibbonState* state = ribbon();
    const bool folded = state != nullptr && state->isFolded();
    if (!force && index == current && !folded)
        return;
    current = index;
    emit signalCurrentChanged(index);
    for (int i = 0; i < tabs.size(); ++i)
        tabs.at(i)->setCurrent(i == index);
    update();
}

int TRibbonTabBar::currentIndex() const
{
    return current >= 0 && current < tabs.size() ? current : -1;
}

TRibbonTab* TRibbonTabBar::tabAt(int index) const
{
    return index >= 0 && index < tabs.size() ? tabs.at(index) : nullptr;
}

void TRibbonTabBar::updateTabs()
{
    for (TRibbonTab* tab : std::as_const(tabs))
        tab->updateLabel();
}

void TRibbonTabBar::layoutTabs()
{
    if (geometry().isEmpty())
        return;
    int cornerWidth = 0;
    int rightLimit = 0;
    bool cornerSet = false;
    if (auto* menuBar = qobject_cast<QMenuBar*>(parentWidget())) {
        if (QWidget* corner = menuBar->cornerWidget(Qt::TopRightCorner)) {
            cornerWidth = corner->width() + 1;
            rightLimit = corner->x();
            cornerSet = true;
        }
    }
    const int buttonHeight = sizeHint().height() - margin;
    int x = width() - cornerWidth;
    for (QWidget* button : std::as_const(buttons)) {
        if (button->isHidden())
            continue;
        const int buttonWidth = button->sizeHint().width();
        x -= buttonWidth;
        button->setGeometry(x, 0, buttonWidth, buttonHeight);
    }
    if (!buttons.isEmpty())
        rightLimit = buttons.last()->x();
    else if (!cornerSet)
        rightLimit = geometry().right();

    QList<QRect> rects;
    int total = 0;
    int visibleTabs = 0;
    for (TRibbonTab* tab : std::as_const(tabs)) {
        if (tab->isHidden()) {
            rects.append(QRect());
            continue;
        }
        tab->hintsValid = false;
        const QSize hint = tab->sizeHint();
        rects.append(QRect(margin + total, 0, hint.width(), hint.height()));
        total += hint.width();
        ++visibleTabs;
    }
    const int shrink = visibleTabs > 0 && total > rightLimit ? (total - rightLimit) / visibleTabs : 0;
    int left = margin;
    for (int i = 0; i < tabs.size(); ++i) {
        TRibbonTab* tab = tabs.at(i);
        if (tab->isHidden()) {
            tab->setGeometry(QRect());
            continue;
        }
        QRect rect = rects.at(i);
        if (shrink > 0) {
            rect = QRect(left, rect.y(), rect.width() - shrink, rect.height());
            left += rect.width();
        }
        tab->setGeometry(rect);
    }
}

QSize TRibbonTabBar::sizeHint() const
{
    return {0, RibbonTabBarHeight() - 2};
}

void TRibbonTabBar::_SwitchToPrevNextTab(bool next)
{
    const int step = next ? 1 : -1;
    for (int i = currentIndex() + step; i >= 0 && i < tabs.size(); i += step) {
        if (!tabs.at(i)->isHidden()) {
            setCurrentIndex(i, false);
            return;
        }
    }
}

void TRibbonTabBar::_ActivateTab(QWidget* tab)
{
    const int index = int(tabs.indexOf(static_cast<TRibbonTab*>(tab)));
    const IRibbonState* state = ribbon();
    if (index >= 0 && state != nullptr && state->hasSectionAt(index))
        setCurrentIndex(index, false);
}

bool TRibbonTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        layoutTabs();
    return QWidget::event(event);
}

void TRibbonTabBar::actionEvent(QActionEvent* event)
{
    if (event->type() == QEvent::ActionChanged) {
        for (QWidget* button : std::as_const(buttons)) {
            auto* toolButton = static_cast<QToolButton*>(button);
            if (toolButton->defaultAction() == event->action()) {
                toolButton->setVisible(event->action()->isVisible());
                toolButton->setEnabled(event->action()->isEnabled());
            }
        }
        layoutTabs();
    } else if (event->type() == QEvent::ActionRemoved) {
        for (qsizetype i = buttons.size() - 1; i >= 0; --i) {
            auto* toolButton = static_cast<QToolButton*>(buttons.at(i));
            if (toolButton->defaultAction() == event->action()) {
                buttons.removeAt(i);
                delete toolButton;
            }
        }
        layoutTabs();
    }
    QWidget::actionEvent(event);
}

void TRibbonTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(0, 0, 0, -1), TabBarBackground());
}

void TRibbonTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
    QWidget::mouseDoubleClickEvent(event);
}

// --- TRibbonMainButton ---

TRibbonMainButton::TRibbonMainButton(QWidget* ribbonControl) : QToolButton(ribbonControl)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TRibbonMainButton::setBackstageView(IRibbonBackstage* view)
{
    if (defaultAction() == nullptr)
        return;
    backstageView = view;
    connect(defaultAction(), &QAction::triggered, this, &TRibbonMainButton::_OpenBackstage);
}

QSize TRibbonMainButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    size.rwidth() += 28;
    size.setHeight(RibbonTabBarHeight() - 2);
    return size.expandedTo(QSize(0, 0));
}

void TRibbonMainButton::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.toolButtonStyle = toolButtonStyle();
    const qint64 area = qint64(option.rect.width()) * option.rect.height();
    QSize request;
    qint64 best = -1;
    for (const QSize& size : icon().availableSizes(QIcon::Normal, QIcon::Off)) {
        const qint64 sizeArea = qint64(size.width()) * size.height();
        if (sizeArea < area && sizeArea > best) {
            best = sizeArea;
            request = size;
        }
    }
    if (best < 0)
        request = option.rect.adjusted(0, 2, 0, -2).size();
    option.iconSize = icon().actualSize(request, QIcon::Normal, QIcon::Off);
    if (backstageView != nullptr && backstageView->isShownDocked())
        option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    QPainter painter(this);
    painter.fillRect(rect().adjusted(0, 0, 0, -1), TabBarBackground());
    if (!DrawsRibbonElements(this)) {
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
        return;
    }
    DrawRibbonElement(ERibbonElement::TabBackground, option, &painter, this);
    DrawRibbonElement(ERibbonElement::MainButtonLabel, option, &painter, this);
}

void TRibbonMainButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (RibbonHooks().showRecentFilesMenu)
            RibbonHooks().showRecentFilesMenu(QCursor::pos());
        return;
    }
    QToolButton::mousePressEvent(event);
}

void TRibbonMainButton::_OpenBackstage()
{
    if (backstageView == nullptr)
        return;
    if ((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) && backstageView->isTopLevelView())
        backstageView->dockToFirstDimension();
    else
        backstageView->toggleShowHide();
}
