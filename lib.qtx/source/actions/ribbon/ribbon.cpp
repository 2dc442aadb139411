#include "lib.qtx/source/actions/ribbon/ribbon.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_section_base.h"
#include "lib.qtx/source/actions/ribbon/ribbon_style_options.h"
#include "lib.qtx/source/actions/ribbon/ribbon_tabs.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

namespace {

// Narrowest width of a context header.
constexpr int kMinimumHeaderWidth = 40;

} // namespace

QList<TContextHeader*> BuildContextHeaders(const QList<TRibbonTab*>& tabs,
                                           const std::function<bool(TRibbonTab*)>& qualifies,
                                           const std::function<QRect(TRibbonTab*)>& tabRect, QRect titleRect,
                                           QRect headerRange)
{
    QList<TContextHeader*> headers;
    bool previousQualified = false;
    TRibbonTab* previous = nullptr;
    for (TRibbonTab* tab : tabs) {
        const bool qualified = qualifies(tab);
        if (qualified) {
            const QRect rect = tabRect(tab);
            if (previousQualified && previous->contextTitle() == tab->contextTitle() && !headers.isEmpty()) {
                headers.last()->lastTab = tab;
                headers.last()->rect.setRight(rect.right());
            } else {
                auto* header = new TContextHeader(tab);
                header->rect = QRect(QPoint(rect.left(), titleRect.top() + 4), QPoint(rect.right(), titleRect.bottom()));
                headers.append(header);
            }
        }
        previousQualified = qualified;
        previous = tab;
    }

    const int leftStart = headerRange.left();
    int leftLimit = leftStart;
    for (TContextHeader* header : std::as_const(headers)) {
        if (header->rect.left() >= leftLimit)
            break;
        header->rect.setLeft(leftLimit);
        if (header->rect.width() < kMinimumHeaderWidth)
            header->rect.setRight(header->rect.left() + kMinimumHeaderWidth);
        leftLimit = header->rect.right();
    }
    int rightLimit = headerRange.right();
    for (qsizetype i = headers.size() - 1; i >= 0; --i) {
        TContextHeader* header = headers.at(i);
        if (header->rect.right() <= rightLimit)
            break;
        header->rect.setRight(rightLimit);
        if (header->rect.width() < kMinimumHeaderWidth)
            header->rect.setLeft(header->rect.right() - kMinimumHeaderWidth);
        if (header->rect.left() < leftStart) {
            qDeleteAll(headers);
            return {};
        }
        rightLimit = header->rect.left() - 1;
    }
    return headers;
}

TRibbon::TRibbon(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("TRibbon"));
    setNativeMenuBar(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    ensurePolished();
    tabBar = new TRibbonTabBar(this);
    connect(tabBar, &TRibbonTabBar::signalCurrentChanged, this, &TRibbon::_CurrentSectionChanged);
    auto* bar = new TQuickAccessBar(this);
    bar->setOwnBackground(RibbonQuickAccessPosition() == 1);
    // Shown once the main window has filled it.
    bar->hide();
    quickAccessBar = bar;

    infoLabel = new QLabel(this);
    infoLabel->setAlignment(Qt::AlignCenter);
    infoLabel->setAutoFillBackground(true);
    QPalette palette = infoLabel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    infoLabel->setPalette(palette);
    infoLabel->hide();

    TActionRegistry* registry = MainWindowRegistry();
    foldAction = registry != nullptr ? registry->action("ActToggleRibbonFolding") : nullptr;
    if (foldAction == nullptr) {
        // Without the main window's command the ribbon folds itself.
        foldAction = new QAction(tr("Minimize the Ribbon"), this);
        foldAction->setObjectName(QStringLiteral("ActToggleRibbonFolding"));
        connect(foldAction, &QAction::triggered, this, &TRibbon::_ToggledFolding);
    }
    QWidget::addAction(foldAction);
    tabBar->addActionButton(foldAction);
    updateFoldIcon();
    layoutBlocked = false;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

TRibbon::~TRibbon()
{
    saveRibbonConfig(currentSection);
    deleteContextHeaders();
}

void TRibbon::rb_configureForDocument(QWidget*) {}

void TRibbon::rb_configureSectionGroup(void*, QObject*) {}

int TRibbon::foldedHeight() const
{
    return tabBarRect.height() + titleHeight() + 2;
}

void TRibbon::fillLayoutOptionsMenu(QMenu*) {}

void TRibbon::bindSection(ARibbonSection* section, int tabIndex, const QByteArray& actionKey)
{
    sections.append(section);
    TRibbonTab* tab = tabBar->tabAt(tabIndex);
    section->setTab(tab);
    if (!actionKey.isEmpty() && tab != nullptr)
        tab->setProperty("_cm_ActionKey", actionKey);
    applyFoldState(section);
}

ARibbonSection* TRibbon::addSection(const QByteArray& key, const QIcon& icon, const QString& title,
                                    const QByteArray& actionKey, int tabKind)
{
    preparedSections.clear();
    const int tabIndex = tabBar->addTab(icon, title, tabKind);
    ARibbonSection* section = RibbonHooks().createSection ? RibbonHooks().createSection(this, key, QString())
                                                          : new ARibbonSection(this, key, QString());
    section->hide();
    bindSection(section, tabIndex, actionKey);
    return section;
}

void TRibbon::insertSection(ARibbonSection* section, const QIcon& icon, const QByteArray& actionKey)
{
    section->setParent(this);
    preparedSections.clear();
    const int tabIndex = tabBar->addTab(icon, section->title(), 0);
    bindSection(section, tabIndex, actionKey);
}

ARibbonSection* TRibbon::sectionAt(int index) const
{
    return index >= 0 && index < sections.size() ? sections.at(index) : nullptr;
}

int TRibbon::indexOfSection(ARibbonSection* section) const
{
    return int(sections.indexOf(section));
}

bool TRibbon::isCurrentSection(QWidget* widget) const
{
    return widget != nullptr && widget == sectionAt(tabBar->currentIndex());
}

void TRibbon::setCurrentSection(int index, bool force)
{
    tabBar->setCurrentIndex(index, force);
    currentSection = index;
}

bool TRibbon::activateSection(const QString& name, bool evenWhenFolded, bool force)
{
    if (folded && !evenWhenFolded)
        return false;
    for (int i = 0; i < sections.size(); ++i) {
        ARibbonSection* section = sections.at(i);
        const QString title = section->tab() != nullptr ? section->tab()->text() : section->title();
        if (title.compare(name, Qt::CaseInsensitive) == 0 && section->isShownOrHasVisibleTab() &&
            section->isEnabled()) {
            setCurrentSection(i, force);
            return true;
        }
    }
    return false;
}

void TRibbon::ensureValidCurrentSection()
{
    if (currentCheckBlockDepth != 0)
        return;
    if (ARibbonSection* current = sectionAt(currentSection); current != nullptr && current->isShownOrHasVisibleTab())
        return;
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i)->isShownOrHasVisibleTab() && sections.at(i)->isEnabled()) {
            setCurrentSection(i, true);
            return;
        }
    }
    currentSection = -1;
}

void TRibbon::registerConfigWriter(const QByteArray& key, TRibbonConfigWriters::TWriter writer)
{
    configWriters.registerWriter(key, std::move(writer));
}

void TRibbon::saveRibbonConfig(int sectionIndex)
{
    ARibbonSection* section = sectionAt(sectionIndex);
    if (section == nullptr)
        return;
    configWriters.save(section->key(), configPath.isEmpty() ? RibbonConfigPath() : configPath);
}

QAction* TRibbon::ensureMainButton(const QIcon& icon, const QString& text)
{
    if (mainButton != nullptr)
        return mainButton->defaultAction();
    auto* action = new QAction(icon, text, this);
    action->setWhatsThis(tr("Open the area where you can perform file operations"));
    mainButton = new TRibbonMainButton(this);
    mainButton->setIcon(icon);
    mainButton->setAutoRaise(true);
    mainButton->setFocusPolicy(Qt::NoFocus);
    mainButton->setDefaultAction(action);
    mainButton->setPopupMode(QToolButton::InstantPopup);
    action->setIconText(text);
    return action;
}

void TRibbon::setInfoText(const QString& text)
{
    if (text == infoLabel->text())
        return;
    infoLabel->setText(text);
    infoLabel->setVisible(!text.isEmpty());
}

QString TRibbon::infoText() const
{
    return infoLabel->text();
}

void TRibbon::setLogo(const QPixmap& pixmap)
{
    logo = pixmap;
    logoMargin = 10;
    positionCornerWidget();
    layout();
    updateGeometry();
}

void TRibbon::showQuickAccessBar()
{
    if (quickAccessBar != nullptr)
        quickAccessBar->setVisible(true);
}

bool TRibbon::isQuickAccessBarShown() const
{
    return quickAccessBar != nullptr && quickAccessBar->isVisible();
}

int TRibbon::quickAccessBarPosition() const
{
    return RibbonQuickAccessPosition();
}

bool TRibbon::isQuickAccessBarOnTop() const
{
    const int position = RibbonQuickAccessPosition();
    return position == 0 || position == 2;
}

void TRibbon::setQuickAccessBarPosition(int position)
{
    if (position == RibbonQuickAccessPosition())
        return;
    SetRibbonQuickAccessPosition(position);
    if (auto* bar = qobject_cast<TQuickAccessBar*>(quickAccessBar))
        bar->setOwnBackground(position == 1);
    adjustSize();
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

bool TRibbon::hideUnusedTabs() const
{
    return RibbonHidesUnusedTabs();
}

void TRibbon::setHideUnusedTabs(bool hide)
{
    SetRibbonHidesUnusedTabs(hide);
    rb_configureForDocument(RibbonMainEditArea());
}

void TRibbon::_SetQuickAccessBarPos(EQuickAccessBarPosition pos)
{
    setQuickAccessBarPosition(int(pos));
    if (auto* bar = qobject_cast<TQuickAccessBar*>(quickAccessBar))
        bar->setOwnBackground(pos == EQuickAccessBarPosition(1));
    StartRibbonEyeCatcher(quickAccessBar, 1, 1000);
    if (parentWidget() != nullptr)
        parentWidget()->update();
    layout();
}

void TRibbon::_ToggledQuickAccessBarPos()
{
    setQuickAccessBarPosition(RibbonQuickAccessPosition() == 0 ? 1 : 0);
    StartRibbonEyeCatcher(quickAccessBar, 1, 1000);
    if (parentWidget() != nullptr)
        parentWidget()->update();
    layout();
}

void TRibbon::_ToggledFolding()
{
    setFolded(!folded);
}

void TRibbon::setFolded(bool fold)
{
    if (fold == folded)
        return;
    folded = fold;
    if (!folded && tabBar->count() > 0 && tabBar->currentIndex() < 0)
        setCurrentSection(0, false);
    for (ARibbonSection* section : std::as_const(sections))
        applyFoldState(section);
    if (!folded)
        _CurrentSectionChanged(tabBar->currentIndex());
    tabBar->updateTabs();
    layout();
    adjustSize();
    updateFoldIcon();
    emit signalMinimizeChanged(folded);
}

void TRibbon::updateFoldIcon()
{
    if (foldAction != nullptr)
        foldAction->setIcon(RibbonSchemeAdaptedIcon(
            RibbonNamedIcon(folded ? QStringLiteral("fold_down 16") : QStringLiteral("fold_up 16")), this));
}

void TRibbon::applyFoldState(ARibbonSection* section)
{
    layout();
    if (folded) {
        section->showOrHide(false);
        section->setWindowFlags(Qt::Popup);
        section->setFocusPolicy(Qt::NoFocus);
        section->setFocusProxy(this);
        section->setPopup(true);
        section->setUpdatesEnabled(true);
        SendRibbonLayoutRequest(section);
        return;
    }
    if ((section->windowFlags() & Qt::Popup) != 0) {
        section->setReconfiguring(true);
        section->setWindowFlags(section->windowFlags() & ~Qt::Popup);
        section->setReconfiguring(false);
    }
    section->setPopup(false);
    SendRibbonLayoutRequest(section);
}

void TRibbon::setLayoutBlocked(bool blocked)
{
    layoutBlocked = blocked;
    if (!blocked) {
        for (ARibbonPanel* panel : findChildren<ARibbonPanel*>())
            panel->recordVisibleActions();
    }
}

bool TRibbon::isBackstageShown() const
{
    return mainButton != nullptr && mainButton->backstage() != nullptr && mainButton->backstage()->isShownDocked();
}

void TRibbon::hideBackstage()
{
    if (mainButton != nullptr && mainButton->backstage() != nullptr)
        mainButton->backstage()->hideView();
}

int TRibbon::sectionsContentHeight() const
{
    int height = RibbonPanelContentHeight(this);
    for (ARibbonSection* section : sections) {
        for (int i = 0; i < section->panelCount(); ++i) {
            if (ARibbonPanel* panel = section->panelAt(i))
                height = std::max(height, panel->sizeHint().height());
        }
    }
    return height;
}

int TRibbon::titleHeight() const
{
    int height = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    if (isQuickAccessBarShown() && RibbonQuickAccessPosition() != 1)
        height = std::max(height, std::max(quickAccessBar->height(), tabBar->height()));
    return height;
}

void TRibbon::ensureCornerWidget(QWidget* parent)
{
    if (cornerWidget != nullptr)
        return;
    cornerWidget = new QWidget(this);
    if (!RibbonNoEditAreaMaximize()) {
        maximizeButton = new QToolButton(cornerWidget);
        maximizeButton->setAutoRaise(true);
        maximizeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        maximizeButton->setIcon(
            RibbonSchemeAdaptedIcon(RibbonNamedIcon(QStringLiteral("titlebar_maximize 16")), cornerWidget));
        maximizeButton->setToolTip(tr("Maximize Window"));
        maximizeButton->setWhatsThis(tr("Maximize the edit area over the whole workspace, or restore its size. "
                                        "You can equally double-click on the edit area's title bar."));
        const QPointer<QWidget> area(parent);
        connect(maximizeButton, &QToolButton::clicked, this, [this, area] {
            if (area != nullptr && RibbonHooks().isDockArea && RibbonHooks().isDockArea(area) &&
                RibbonHooks().toggleDockAreaMaximized)
                RibbonHooks().toggleDockAreaMaximized(area);
            updateMaximizeButton(area);
        });
    }
    layoutOptionsButton = CreateRibbonMenuButton(cornerWidget);
    layoutOptionsButton->setToolTip(tr("Layout Options"));
    layoutOptionsButton->setWhatsThis(tr("A menu where you can change the placement of controls in the edit area."));
    QMenu* menu = CreateRibbonMenu(1, layoutOptionsButton);
    fillLayoutOptionsMenu(menu);
    layoutOptionsButton->setMenu(menu);
    auto* box = new QHBoxLayout(cornerWidget);
    box->setSpacing(1);
    box->setContentsMargins(0, 0, 0, 0);
    if (maximizeButton != nullptr)
        box->addWidget(maximizeButton);
    box->addWidget(layoutOptionsButton);
    cornerWidget->adjustSize();
    cornerWidget->show();
}

void TRibbon::updateMaximizeButton(QWidget* area)
{
    if (maximizeButton == nullptr || area == nullptr || !RibbonHooks().isDockArea || !RibbonHooks().isDockArea(area))
        return;
    const bool maximized = RibbonHooks().isDockAreaMaximized && RibbonHooks().isDockAreaMaximized(area);
    maximizeButton->setToolTip(maximized ? tr("Restore Size") : tr("Maximize Window"));
    maximizeButton->setIcon(RibbonSchemeAdaptedIcon(
        RibbonNamedIcon(maximized ? QStringLiteral("titlebar_restore 16") : QStringLiteral("titlebar_maximize 16")),
        cornerWidget));
}

void TRibbon::positionCornerWidget()
{
    for (QWidget* corner : {QMenuBar::cornerWidget(Qt::TopLeftCorner), QMenuBar::cornerWidget(Qt::TopRightCorner)}) {
        if (corner != nullptr && !watchedCorners.contains(corner)) {
            corner->installEventFilter(this);
            watchedCorners.append(corner);
        }
    }
    QWidget* right = QMenuBar::cornerWidget(Qt::TopRightCorner);
    if (right == nullptr)
        return;
    const int margin = style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this);
    const QSize size = right->sizeHint().expandedTo(right->minimumSize()).boundedTo(right->maximumSize());
    const QRect row = tabBarRect.isValid() ? tabBarRect : QRect(0, 0, width(), height());
    const QRect place(width() - size.width() - margin, row.top() + (row.height() - size.height()) / 2, size.width(),
                      size.height());
    right->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
}

void TRibbon::layout()
{
    if (layoutBlocked)
        return;
    if (RibbonLayoutsDeferred() && (!isVisible() || !wideEnough)) {
        layoutPending = true;
        return;
    }
    ensureCornerWidget(parentWidget());
    const bool savedWide = wideEnough;
    wideEnough = true;
    const int ribbonWidth = width();
    const int tabHeight = tabBar->sizeHint().height();
    const int contentHeight = sectionsContentHeight();
    const int margin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    const int title = titleHeight();

    titleRect = headerRange = QRect(0, 0, ribbonWidth, title);
    const QRect tabRow(2, title + 2, ribbonWidth - 2, tabHeight);
    const QRect sectionCandidate(0, tabHeight + title + 2, ribbonWidth, contentHeight + 2);

    if (mainButton != nullptr && mainButton->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        mainButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TRibbonTitleBarStyleOption titleOption;
    fillTitleBarOption(&titleOption);
    const bool hasIcon = !titleOption.icon.isNull();

    for (QToolButton* button : {maximizeButton, layoutOptionsButton}) {
        if (button != nullptr)
            button->setMaximumHeight(title - 2 * margin);
    }
    cornerWidget->move(titleRect.right() - cornerWidget->width() - 2, 1);

    if (quickAccessBar != nullptr) {
        const QSize hint = quickAccessBar->sizeHint();
        const int position = RibbonQuickAccessPosition();
        if (!quickAccessBar->isVisible() || position == 0 || position == 2) {
            quickAccessRect = QRect(hasIcon ? 26 : 10, 0, hint.width(), hint.height());
            if (position == 0)
                quickAccessRect.moveTo(ribbonWidth - hint.width() - 1 - (cornerWidget->width() + 4), -1);
            else if (position == 2)
                quickAccessRect.moveTo(150, -1);
        } else {
            const int top = folded ? tabRow.bottom() : sectionCandidate.bottom();
            quickAccessRect = QRect(QPoint(0, top), QPoint(ribbonWidth - 1, top + hint.height()));
        }
        quickAccessBar->setGeometry(quickAccessRect);
    }

    int buttonRight = 0;
    if (mainButton != nullptr) {
        mainButton->setGeometry(0, tabRow.y(), mainButton->sizeHint().width(), tabHeight + 1);
        buttonRight = mainButton->width() - 1;
    }
    infoLabel->setGeometry(140, 0, std::max(0, quickAccessRect.left() - 140), 22);
    if (ribbonWidth < buttonRight + 6 || tabBar->isHidden())
        tabBarRect = QRect();
    else
        tabBarRect = QRect(QPoint(buttonRight, tabRow.y()), QPoint(ribbonWidth, tabRow.bottom() + 1));

    if (!logo.isNull() && !folded) {
        const QRect area = sectionCandidate;
        const int logoHeight = qRound(logo.deviceIndependentSize().height());
        const int logoWidth = qRound(logo.deviceIndependentSize().width());
        if (logoHeight < area.height())
            logoRect = QRect(area.right() - logoMargin - logoWidth + 1, area.top() + (area.height() - logoHeight) / 2,
                             logoWidth, logoHeight);
    }

    tabBar->setGeometry(tabBarRect);
    tabBar->layoutTabs();
    sectionArea = sectionCandidate;
    if (folded)
        sectionArea.setHeight(0);
    if (ARibbonSection* current = sectionAt(tabBar->currentIndex())) {
        current->setContentHeight(contentHeight);
        // A folded section is a pop-up window placed by the section switch.
        if (!current->isPopup()) {
            current->setGeometry(sectionArea);
            if (sectionArea.width() > 0 && sectionArea.height() > 0)
                current->setFixedSize(sectionArea.size());
        }
    }
    wideEnough = savedWide;
    if (isVisible())
        wideEnough = headerRange.width() >= 4;
    if (wideEnough)
        rebuildContextHeaders();
    else
        deleteContextHeaders();
}

void TRibbon::deleteContextHeaders()
{
    qDeleteAll(contextHeaders);
    contextHeaders.clear();
}

void TRibbon::rebuildContextHeaders()
{
    deleteContextHeaders();
    if (isQuickAccessBarShown() && isQuickAccessBarOnTop()) {
        quickAccessBar->setMinimumSize(0, 0);
        quickAccessBar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    QList<TRibbonTab*> tabs;
    for (int i = 0; i < tabBar->count(); ++i)
        tabs.append(tabBar->tabAt(i));
    contextHeaders = BuildContextHeaders(
        tabs,
        [this](TRibbonTab* tab) {
            if (tab->isHidden() || tab->contextId() == 0 || tab->contextTitle().isEmpty())
                return false;
            for (ARibbonSection* section : std::as_const(sections)) {
                if (section->tab() == tab)
                    return true;
            }
            return false;
        },
        [this](TRibbonTab* tab) { return QRect(tab->mapTo(this, QPoint(0, 0)), tab->size()); }, titleRect,
        headerRange);
    if (!contextHeaders.isEmpty() && isQuickAccessBarShown() && isQuickAccessBarOnTop())
        quickAccessBar->setMaximumWidth(contextHeaders.first()->firstTab->x());
}

int TRibbon::heightForWidth(int) const
{
    if (!wideEnough)
        return 0;
    int height = titleRect.height() + tabBarRect.height() + sectionArea.height() + 3;
    if (RibbonQuickAccessPosition() == 1)
        height += quickAccessRect.height();
    return height;
}

QSize TRibbon::sizeHint() const
{
    return QSize(width(), heightForWidth(0)).expandedTo(QSize(0, 0));
}

void TRibbon::_CurrentSectionChanged(int index)
{
    if (index < 0 || index >= sections.size())
        return;
    ARibbonSection* section = sections.at(index);
    if (!folded) {
        setUpdatesEnabled(false);
        switchSection(index);
        if (!preparedSections.contains(index)) {
            SendRibbonLayoutRequest(section);
            layout();
            preparedSections.append(index);
        }
        setUpdatesEnabled(true);
        emit signalCurrentSectionChanged(index);
        return;
    }
    section->setMinimumSize(0, 0);
    section->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    section->setUpdatesEnabled(false);
    section->setGeometry(0, 0, 1, 1);
    if (auto* popup = qobject_cast<ARibbonSection*>(QApplication::activePopupWidget()))
        popup->close();
    const int contentHeight = sectionsContentHeight();
    section->setContentHeight(contentHeight);
    const int margin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    const int popupHeight = contentHeight + 3 * margin + 1;
    const QRect reference(0, tabBarRect.top(), width(), tabBarRect.height());
    const QRect screen = RibbonScreenGeometry(this);
    QPoint topLeft = mapToGlobal(reference.bottomLeft());
    if (topLeft.y() + popupHeight > screen.height())
        topLeft = mapToGlobal(reference.topLeft()) - QPoint(0, popupHeight);
    if (popupBlockDepth == 0)
        section->showOrHide(true);
    section->setGeometry(QRect(topLeft, QSize(sizeHint().width(), popupHeight)));
    section->setUpdatesEnabled(true);
    section->update();
    emit signalCurrentSectionChanged(index);
}

void TRibbon::switchSection(int index)
{
    if (index < 0 || index >= sections.size())
        return;
    ARibbonSection* previous = sectionAt(currentSection);
    if (previous != nullptr) {
        emit signalAboutToSwitchOffSection(currentSection);
        saveRibbonConfig(currentSection);
    }
    if (currentSection != -1 && currentSection != index && parentWidget() != nullptr)
        parentWidget()->setFocus();
    for (int i = 0; i < sections.size(); ++i)
        sections.at(i)->showOrHide(i == index);
    emit sections.at(index)->signalActivated();
    if (previous != nullptr && previous != sections.at(index))
        emit previous->signalDeactivated();
    currentSection = index;
}

bool TRibbon::event(QEvent* event)
{
    const bool result = QMenuBar::event(event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
        layout();
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        break;
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        QCoreApplication::sendEvent(tabBar, event);
        break;
    default:
        break;
    }
    return result;
}

bool TRibbon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && (!isVisible() || !wideEnough)) {
        layout();
        return true;
    }
    const bool corner = watched != nullptr && (watched == QMenuBar::cornerWidget(Qt::TopLeftCorner) ||
                                               watched == QMenuBar::cornerWidget(Qt::TopRightCorner));
    if (corner && (event->type() == QEvent::Close || event->type() == QEvent::ShowToParent ||
                   event->type() == QEvent::HideToParent)) {
        positionCornerWidget();
        return true;
    }
    return QMenuBar::eventFilter(watched, event);
}

void TRibbon::showEvent(QShowEvent* event)
{
    QMenuBar::showEvent(event);
    if (layoutPending)
        layout();
}

void TRibbon::resizeEvent(QResizeEvent* event)
{
    QMenuBar::resizeEvent(event);
    if (event->size() == event->oldSize())
        return;
    positionCornerWidget();
    preparedSections.clear();
    layout();
    updateGeometry();
}

void TRibbon::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        for (ARibbonSection* section : std::as_const(sections))
            section->setFont(font());
        SendRibbonLayoutRequest(this);
        updateGeometry();
        if (parentWidget() != nullptr)
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::StyleChange));
    } else if (event->type() == QEvent::StyleChange) {
        updateFoldIcon();
        preparedSections.clear();
        updateMaximizeButton(parentWidget());
    }
    QMenuBar::changeEvent(event);
}

void TRibbon::mousePressEvent(QMouseEvent* event)
{
    QMenuBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        for (TContextHeader* header : std::as_const(contextHeaders)) {
            if (header->rect.contains(position)) {
                for (int i = 0; i < tabBar->count(); ++i) {
                    if (tabBar->tabAt(i) == header->firstTab)
                        setCurrentSection(i, false);
                }
                return;
            }
        }
        return;
    }
    if (RibbonHooks().showRecentFilesMenu)
        RibbonHooks().showRecentFilesMenu(event->globalPosition().toPoint());
}

void TRibbon::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMenuBar::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && titleRect.contains(event->position().toPoint()) &&
        RibbonHooks().toggleMainEditAreaMaximized)
        RibbonHooks().toggleMainEditAreaMaximized();
}

void TRibbon::fillTitleBarOption(TRibbonTitleBarStyleOption* option) const
{
    const QWidget* window = this->window();
    option->initFrom(window);
    option->state &= ~QStyle::State_MouseOver;
    option->subControls = QStyle::SC_All;
    option->activeSubControls = QStyle::SC_None;
    option->titleBarFlags = window->windowFlags();
    option->titleBarState = int(window->windowState());
    if (window->windowFlags() & Qt::WindowTitleHint) {
        const QIcon icon = window->windowIcon();
        option->icon = QIcon(icon.pixmap(icon.actualSize(QSize(64, 64))));
    }
    option->text = window->windowTitle();
    option->mainButtonVisible = mainButton != nullptr && mainButton->isVisible();
    option->rect = titleRect;
    if (auto* bar = qobject_cast<TQuickAccessBar*>(quickAccessBar))
        option->visibleQuickActions = bar->visibleQuickActionCount();
    option->quickAccessBarOnTop = isQuickAccessBarOnTop();
    option->quickAccessBarShown = isQuickAccessBarShown() && !quickAccessBar->size().isEmpty();
    option->quickAccessRect = quickAccessRect;
    option->ribbonTitle = true;
    option->hasMainButton = mainButton != nullptr;
}

void TRibbon::paintEvent(QPaintEvent* event)
{
    if (QWidget* left = QMenuBar::cornerWidget(Qt::TopLeftCorner); left != nullptr && left->isVisible())
        left->hide();
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (!DrawsRibbonElements(this)) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    TRibbonStyleOption option;
    option.initFrom(this);
    option.tabBarRect = tabBarRect;
    option.folded = folded;
    option.background = background;
    option.titleHeight = titleHeight();
    if (event->rect().intersects(option.rect))
        DrawRibbonElement(ERibbonElement::RibbonBackground, option, &painter, this);
    if (titleRect.isValid() && event->rect().intersects(titleRect)) {
        TRibbonTitleBarStyleOption title;
        fillTitleBarOption(&title);
        title.tabBarRect = tabBarRect;
        title.ribbonRect = rect();
        title.contextHeaders = contextHeaders;
        DrawRibbonElement(ERibbonElement::TitleBar, title, &painter, this);
    }
    if (!folded && !sections.isEmpty() && event->rect().intersects(sectionArea)) {
        option.rect = sectionArea;
        option.logo = logo;
        option.logoRect = logoRect;
        DrawRibbonElement(ERibbonElement::SectionArea, option, &painter, this);
    }
}
