#include "lib.qtx/source/docking/ribbon_panel.h"

#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/actions/ribbon/ribbon_buttons.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_panel_layouts.h"
#include "lib.qtx/source/actions/ribbon/ribbon_style_options.h"
#include "lib.qtx/source/application/font_registry.h"
#include "lib.qtx/source/docking/ribbon_panel_widget_with_caption.h"
#include "lib.qtx/source/style/icons/named_icon.h"
#include "lib.qtx/source/style/modern_style.h"
#include "lib.qtx/source/style/style_enums.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QActionEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionGroupBox>
#include <QtWidgets/QWidgetAction>

namespace {

// The font role of panel titles in the font registry.
constexpr int kRibbonPanelTitleFontRole = 2;
// Room beside the title for the option and the corner button.
constexpr int kRibbonPanelTitleButtonGap = 20;
// The icon role of the theme's dual-colour icons on panels.
constexpr int kRibbonPanelIconRole = 6;

QFontMetrics RibbonPanelTitleMetrics(const QWidget* panel)
{
    if (const TFontRegistry* fonts = TFontRegistry::instance())
        return fonts->fontMetrics(kRibbonPanelTitleFontRole, TFontRegistry::Regular);
    return panel->fontMetrics();
}

} // namespace

TRibbonPanel::TRibbonPanel(QWidget* parent, const QString& title, int kind) : ARibbonPanel(parent), layoutKind(kind)
{
    setAttribute(Qt::WA_MouseTracking);
    CreateRibbonPanelLayout(this, kind);
    panelOptionButton = new TRibbonPanelOptionButton(this);
    panelOptionButton->hide();
    setTitle(title, Qt::AlignHCenter);
}

TRibbonPanel::~TRibbonPanel()
{
    disconnect(popupConnection);
    delete folded.data();
}

void TRibbonPanel::setTitle(const QString& text, int alignment)
{
    const QString upper = text.toUpper();
    if (upper == panelTitle && alignment == panelTitleAlignment)
        return;
    panelTitle = upper;
    panelTitleAlignment = alignment;
    adjustSize();
    if (folded != nullptr) {
        folded->setText(panelTitle);
        adjustSize();
    }
    emit signalChangedTitle(panelTitle);
}

void TRibbonPanel::setOptionAction(QAction* action)
{
    Q_ASSERT(action != nullptr);
    if (action == panelOptionAction)
        return;
    delete panelOptionAction;
    panelOptionAction = action;
    action->setParent(this);
    action->setIcon(GetNamedIconFromString(QStringLiteral("panel_option 7")));
    panelOptionButton->setDefaultAction(action);
    panelOptionButton->show();
    // The title row grew by the button.
    cachedTitleText.clear();
}

void TRibbonPanel::setCornerButton(QAbstractButton* button)
{
    if (button == panelCornerButton)
        return;
    delete panelCornerButton.data();
    panelCornerButton = button;
    if (button != nullptr && button->parentWidget() != this)
        button->setParent(this);
    cachedTitleText.clear();
}

bool TRibbonPanel::optionButtonVisible() const
{
    return panelOptionButton != nullptr && !panelOptionButton->isHidden();
}

int TRibbonPanel::optionButtonWidth() const
{
    if (panelOptionButton == nullptr)
        return 0;
    QStyleOptionGroupBox option;
    titleOption(&option);
    return std::max(option.lineWidth - 3, panelOptionButton->sizeHint().width());
}

void TRibbonPanel::setAllowedVisible(bool allowed)
{
    allowedVisible = allowed;
    if (!allowed)
        unfold();
    setVisible(allowed);
}

bool TRibbonPanel::isShown() const
{
    return !isHidden() || (folded != nullptr && !folded->isHidden());
}

void TRibbonPanel::titleOption(QStyleOptionGroupBox* option) const
{
    option->initFrom(this);
    option->text = panelTitle;
    option->lineWidth = style()->pixelMetric(PM_RibbonPanelCaptionHeight, nullptr, this);
    option->textAlignment = Qt::Alignment(panelTitleAlignment) | Qt::AlignVCenter;
}

int TRibbonPanel::titleStripHeight() const
{
    return style()->pixelMetric(PM_RibbonPanelContentHeight, nullptr, this);
}

int TRibbonPanel::minimumPanelWidth() const
{
    QStyleOption option;
    option.initFrom(this);
    return style()->pixelMetric(PM_RibbonFoldedPanelWidth, &option, this);
}

int TRibbonPanel::titleRowWidth(const QString& text) const
{
    const QFontMetrics metrics = RibbonPanelTitleMetrics(this);
    int width = metrics.size(Qt::TextShowMnemonic, text).width() + 4 * metrics.horizontalAdvance(QLatin1Char(' '));
    if (optionButtonVisible())
        width += optionButtonWidth() + kRibbonPanelTitleButtonGap;
    // The corner button takes the option button's size when placed; its
    // width before that means nothing.
    if (panelCornerButton != nullptr)
        width += optionButtonWidth() + kRibbonPanelTitleButtonGap;
    return width;
}

QSize TRibbonPanel::titleSize() const
{
    if (cachedTitleText != panelTitle || !cachedTitleSize.isValid()) {
        cachedTitleText = panelTitle;
        cachedTitleSize = QSize(titleRowWidth(panelTitle), RibbonPanelTitleMetrics(this).height());
    }
    return cachedTitleSize;
}

ARibbonPanelLayout* TRibbonPanel::panelLayout() const
{
    return qobject_cast<ARibbonPanelLayout*>(layout());
}

void TRibbonPanel::measureFoldedButton()
{
    const bool wasCollapsed = collapsed;
    collapsed = true;
    auto* button = new TFoldedRibbonPanelButton(parentWidget(), this);
    button->resize(button->sizeHint());
    foldedWidth = button->sizeHint().width();
    delete button;
    collapsed = wasCollapsed;
}

void TRibbonPanel::computeCandidateWidths(int height)
{
    widths.clear();
    chosenIndex = 0;
    if (foldedWidth == 0)
        measureFoldedButton();
    if (ARibbonPanelLayout* panelLayout = this->panelLayout())
        widths = panelLayout->candidateWidths(height, foldedWidth);
    if (!widths.isEmpty() && foldedWidth < widths.first())
        widths.append(foldedWidth);
}

void TRibbonPanel::invalidateWidths()
{
    widths.clear();
    if (ARibbonPanelLayout* panelLayout = this->panelLayout()) {
        panelLayout->clearWidthCandidates();
        panelLayout->invalidate();
    }
}

int TRibbonPanel::chosenWidth() const
{
    return chosenIndex >= 0 && chosenIndex < widths.size() ? widths.at(chosenIndex) : sizeHint().width();
}

bool TRibbonPanel::isPopupWindow() const
{
    return isWindow() && (windowFlags() & Qt::Popup) == Qt::Popup;
}

void TRibbonPanel::placeAt(const QRect& rect)
{
    // The panel's own moves between child and pop-up keep its widths.
    placing = true;
    const auto restore = qScopeGuard([this] { placing = false; });
    if (!collapsed) {
        unfold();
        show();
        setGeometry(rect);
        return;
    }
    if (folded == nullptr) {
        hide();
        setWindowFlags(Qt::Popup);
        folded = new TFoldedRibbonPanelButton(parentWidget(), this);
        folded->setIcon(panelIcon);
        folded->resize(folded->sizeHint());
        folded->show();
        setFocusPolicy(Qt::NoFocus);
        setFocusProxy(folded);
        setUpdatesEnabled(true);
        popupConnection = connect(this, &ARibbonPanel::signalActionTriggered, this, &TRibbonPanel::_HidePopupPanel);
    }
    folded->show();
    folded->setGeometry(rect);
}

void TRibbonPanel::unfold()
{
    if (folded == nullptr)
        return;
    folded->hide();
    folded->deleteLater();
    folded = nullptr;
    setFocusProxy(nullptr);
    disconnect(popupConnection);
    if ((windowFlags() & Qt::Popup) != 0)
        setWindowFlags(windowFlags() & ~Qt::Popup);
}

void TRibbonPanel::rebuildVisibleActions()
{
    visibleActions.clear();
    for (QAction* action : actions()) {
        if (action->isVisible())
            visibleActions.insert(action);
    }
}

QIcon TRibbonPanel::themedIcon(const QIcon& icon) const
{
    return themedIcons ? MakeThemeAwareIcon(icon, this, kRibbonPanelIconRole) : icon;
}

QSize TRibbonPanel::sizeHint() const
{
    const QSize hint = layout() != nullptr ? layout()->sizeHint() : QSize(0, 0);
    QStyleOptionGroupBox option;
    titleOption(&option);
    QSize size(std::max(hint.width(), titleRowWidth(panelTitle)),
               std::max(hint.height(), titleStripHeight()) + option.lineWidth);
    if (collapsed && isPopupWindow() && isVisible())
        size.setWidth(std::min(size.width(), RibbonScreenGeometry(this).width()));
    return size.expandedTo(QSize(0, 0));
}

void TRibbonPanel::setVisible(bool visible)
{
    // While the button shows the pop-up, the pop-up's visibility is its own.
    if (folded != nullptr && !folded->isPopupOpen())
        folded->setVisible(visible);
    ARibbonPanel::setVisible(visible);
}

void TRibbonPanel::_ChildComboCurrentIndexChange(int)
{
    if (collapsed || !isShown())
        return;
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (combo == nullptr && qobject_cast<TWidgetWithCaption*>(QApplication::focusWidget()) != nullptr) {
        if (auto* widget = qobject_cast<QWidget*>(sender()))
            combo = widget->findChild<QComboBox*>();
    }
    // An index changed with the list closed (keys, wheel) is no finished choice.
    if (combo != nullptr && combo->view() != nullptr && !combo->view()->isVisible())
        return;
    emit signalCanAutoHide();
}

void TRibbonPanel::_HidePopupPanel(QAction*)
{
    setVisible(false);
}

bool TRibbonPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!collapsed && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            QWidget* focus = QApplication::focusWidget();
            if (qobject_cast<TWidgetWithCaption*>(focus) != nullptr || qobject_cast<QComboBox*>(focus) != nullptr ||
                qobject_cast<QLineEdit*>(focus) != nullptr)
                emit signalCanAutoHide();
        }
        break;
    }
    case QEvent::Show:
    case QEvent::ParentChange:
        if (!placing)
            widths.clear();
        break;
    case QEvent::Hide:
        if (collapsed) {
            if (layout() != nullptr)
                layout()->update();
            if (isPopupWindow())
                emit signalHidedPopup();
        }
        break;
    default:
        break;
    }
    return ARibbonPanel::event(event);
}

void TRibbonPanel::mousePressEvent(QMouseEvent* event)
{
    if (isPopupWindow() && !rect().contains(event->position().toPoint()) && folded != nullptr) {
        const QRect buttonRect(folded->mapToGlobal(QPoint(0, 0)), folded->size());
        // The press that closes the pop-up must not reopen it.
        if (buttonRect.contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        hide();
        return;
    }
    ARibbonPanel::mousePressEvent(event);
}

void TRibbonPanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (isPopupWindow()) {
        TRibbonStyleOption background;
        background.initFrom(this);
        style()->drawControl(CE_RibbonPanelBackground, &background, &painter, this);
    }
    QStyleOptionGroupBox title;
    titleOption(&title);
    if (title.rect.intersects(event->rect()))
        style()->drawControl(CE_RibbonPanelCaption, &title, &painter, this);
}

void TRibbonPanel::resizeEvent(QResizeEvent* event)
{
    ARibbonPanel::resizeEvent(event);
    QStyleOptionGroupBox title;
    titleOption(&title);
    const QRect r = title.rect;
    const int strip = title.lineWidth;
    const QSize hint = panelOptionButton->sizeHint();
    const QSize size(std::max(strip - 3, hint.width()), std::max(strip - 3, hint.height()));
    panelOptionButton->setGeometry(QRect(QPoint(r.right() - 20, r.bottom() - strip + 1), size));
    if (panelCornerButton != nullptr)
        panelCornerButton->setGeometry(QRect(QPoint(r.left() + 4, r.bottom() - strip + 2), size));
}

void TRibbonPanel::actionEvent(QActionEvent* event)
{
    ARibbonPanelLayout* panelLayout = this->panelLayout();
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        if (panelLayout != nullptr) {
            const int before = panelLayout->indexOfAction(event->before());
            panelLayout->insertAction(before >= 0 ? before : panelLayout->count(), action);
        }
        if (action->isVisible())
            visibleActions.insert(action);
        widths.clear();
        SendRibbonLayoutRequest(parentWidget());
        break;
    }
    case QEvent::ActionChanged: {
        if (collapsed || RibbonOf(this) == nullptr)
            return;
        if (action->isVisible() == visibleActions.contains(action))
            return;
        if (action->isVisible())
            visibleActions.insert(action);
        else
            visibleActions.remove(action);
        widths.clear();
        if (panelLayout != nullptr)
            panelLayout->invalidate();
        if (!isWindow())
            SendRibbonLayoutRequest(parentWidget());
        break;
    }
    case QEvent::ActionRemoved: {
        disconnect(action, nullptr, this, nullptr);
        visibleActions.remove(action);
        widths.clear();
        if (panelLayout != nullptr) {
            const int index = panelLayout->indexOfAction(action);
            // The wrapped control belongs to the caller: only the wrapper goes.
            if (auto* wrapper = qobject_cast<TWidgetWithCaption*>(panelLayout->widgetAt(index))) {
                wrapper->releaseInner();
                delete wrapper;
            }
            delete panelLayout->takeAt(index);
        }
        SendRibbonLayoutRequest(parentWidget());
        break;
    }
    default:
        break;
    }
}

void TRibbonPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange)
        recolourIcons();
    ARibbonPanel::changeEvent(event);
}

void TRibbonPanel::recolourIcons()
{
    QSet<QAbstractButton*> handled;
    for (QAction* action : actions()) {
        if (!action->icon().isNull())
            action->setIcon(themedIcon(action->icon()));
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        QWidget* widget = widgetAction != nullptr ? widgetAction->defaultWidget() : nullptr;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button == nullptr)
            continue;
        const bool choice = qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
        if (!choice && qobject_cast<QToolButton*>(button) == nullptr)
            continue;
        if (!button->icon().isNull())
            button->setIcon(themedIcon(button->icon()));
        handled.insert(button);
    }
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (!handled.contains(button) && !button->icon().isNull())
            button->setIcon(themedIcon(button->icon()));
    }
}

void setGridCell(TRibbonPanel* panel, QPoint cell, QSize span)
{
    auto* grid = panel != nullptr ? dynamic_cast<TGridLayout*>(panel->layout()) : nullptr;
    if (grid == nullptr)
        return;
    // The grid layout takes (column, row) and (columns, rows).
    grid->setNextCell(QPoint(cell.y(), cell.x()), QSize(span.height(), span.width()),
                      QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum));
}

TRibbon* RibbonOf(const QWidget* widget)
{
    for (QWidget* parent = widget != nullptr ? widget->parentWidget() : nullptr; parent != nullptr;
         parent = parent->parentWidget()) {
        if (auto* ribbon = qobject_cast<TRibbon*>(parent))
            return ribbon;
    }
    return nullptr;
}
