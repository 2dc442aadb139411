#include "lib.qtx/source/actions/ribbon/quick_access_bar.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/settings/auto_setting.h"
#include "lib.qtx/source/actions/ribbon/ribbon.h"
#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"
#include "lib.qtx/source/actions/ribbon/ribbon_style_options.h"

#include <QtGui/QActionEvent>
#include <QtGui/QActionGroup>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace {

// Beyond this many keys a look-up searches binarily.
constexpr qsizetype kLinearLookup = 8;

class TAutoSetting_QuickAccessBar : public TAutoSetting
{
public:
    TAutoSetting_QuickAccessBar() : TAutoSetting(102, "QuickAccessBar", 7) {}

    // The keys, one a line; a missing entry keeps the current set.
    void read(TArchiveDeserializer& reader) override
    {
        if (!reader.hasKey("HiddenQuickActions"))
            return;
        const QByteArray text = reader.readBytes(QByteArray(), "HiddenQuickActions");
        hidden.clear();
        for (const QByteArray& key : text.split('\n')) {
            if (!key.isEmpty())
                hidden.insert(key);
        }
    }
    void write(TArchiveSerializer& writer) override
    {
        writer.writeBytes(hidden.values().join('\n'), "HiddenQuickActions");
    }

    TSortedKeySet hidden;
};

// At namespace scope, so that it is registered before the settings load.
TAutoSetting_QuickAccessBar gQuickAccessGroup;

TAutoSetting_QuickAccessBar& QuickAccessGroup()
{
    return gQuickAccessGroup;
}

} // namespace

bool TSortedKeySet::contains(const QByteArray& key) const
{
    if (keys.size() <= kLinearLookup)
        return keys.contains(key);
    return std::binary_search(keys.begin(), keys.end(), key);
}

void TSortedKeySet::insert(const QByteArray& key)
{
    const auto place = std::lower_bound(keys.begin(), keys.end(), key);
    if (place == keys.end() || *place != key)
        keys.insert(place, key);
}

void TSortedKeySet::erase(const QByteArray& key)
{
    const auto place = std::lower_bound(keys.begin(), keys.end(), key);
    if (place != keys.end() && *place == key)
        keys.erase(place);
}

TSortedKeySet& HiddenQuickActions()
{
    return QuickAccessGroup().hidden;
}

TQuickAccessMenuAction::TQuickAccessMenuAction(QAction* target, QToolBar* bar) : QAction(bar), target(target)
{
    setText(target->text());
    setCheckable(true);
    setChecked(bar->widgetForAction(target) != nullptr);
}

TQuickAccessInvisibleAction::TQuickAccessInvisibleAction(QActionGroup* group, QObject* parent)
    : QAction(parent), group(group)
{
    setVisible(false);
}

TQuickAccessBar::TQuickAccessBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(16, 16));
    customizeButton = new QToolButton(this);
    customizeButton->setIcon(customizeIcon());
    customizeButton->setPopupMode(QToolButton::InstantPopup);
    customizeButton->setProperty("_cm_ForceNoPopupMenuArrow", true);
    customizeButton->setFixedWidth(13);
    customizeMenu = CreateRibbonMenu(1, this);
    customizeButton->setMenu(customizeMenu);
    customizeButtonAction = addWidget(customizeButton);
    entryGroup = new QActionGroup(this);
    entryGroup->setExclusive(false);
    connect(entryGroup, &QActionGroup::triggered, this, &TQuickAccessBar::_Customize);
    connect(customizeMenu, &QMenu::aboutToShow, this, &TQuickAccessBar::_AboutToShowCustomizeMenu);
    trailingSeparator = addSeparator();
    addAction(new TQuickAccessInvisibleAction(entryGroup, this));
}

QIcon TQuickAccessBar::customizeIcon() const
{
    const QIcon named = RibbonNamedIcon(QStringLiteral("quick_access_menu 16"));
    if (named.isNull())
        return {};
    const QPixmap pixmap = named.pixmap(QSize(16, 16));
    return RibbonSchemeAdaptedIcon(QIcon(pixmap.copy(QRect(3, 4, pixmap.width() - 7, pixmap.height() - 7))), this);
}

void TQuickAccessBar::addQuickAction(QAction* command, const char* key, bool separatorBefore)
{
    command->setProperty("_cm_QuickActionKey", QByteArray(key));
    addAction(command);
    command->setVisible(!HiddenQuickActions().contains(QByteArray(key)));
    if (separatorBefore) {
        command->setProperty("_cm_NeedSeparatorBefore", true);
        updateSeparators();
    }
    if (TQuickAccessMenuAction* entry = entryFor(command))
        entry->setChecked(command->isVisible());
}

TQuickAccessMenuAction* TQuickAccessBar::entryFor(QAction* command) const
{
    for (QAction* action : entryGroup->actions()) {
        auto* entry = qobject_cast<TQuickAccessMenuAction*>(action);
        if (entry != nullptr && entry->target == command)
            return entry;
    }
    return nullptr;
}

int TQuickAccessBar::visibleQuickActionCount() const
{
    int count = 0;
    for (QAction* entry : entries) {
        if (entry->isChecked())
            ++count;
    }
    return count;
}

void TQuickAccessBar::setOwnBackground(bool on)
{
    if (on)
        applyBackgroundColor();
    setAutoFillBackground(on);
}

void TQuickAccessBar::applyBackgroundColor()
{
    QColor color = RibbonNamedColor(QStringLiteral("Edit Area"), QStringLiteral("Quick Access Bar Background"));
    if (!color.isValid())
        color = QColor(80, 80, 80);
    QPalette colors = palette();
    colors.setColor(backgroundRole(), color);
    setPalette(colors);
    refreshIcons();
}

void TQuickAccessBar::refreshIcons()
{
    for (QAction* action : findChildren<QAction*>()) {
        if (!action->icon().isNull())
            action->setIcon(RibbonSchemeAdaptedIcon(action->icon(), this));
    }
    if (customizeButton != nullptr)
        customizeButton->setIcon(customizeIcon());
}

QSize TQuickAccessBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), RibbonTabBarHeight() - 1).expandedTo(QSize(0, 0));
}

void TQuickAccessBar::actionEvent(QActionEvent* event)
{
    QToolBar::actionEvent(event);
    if (customizeButtonAction == nullptr || trailingSeparator == nullptr)
        return;
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded:
        if (!reAdding) {
            // Removing the button's action re-adds both at the end.
            removeAction(trailingSeparator);
            reAdding = true;
            removeAction(customizeButtonAction);
        }
        if (!action->isSeparator() && action != customizeButtonAction && entryFor(action) == nullptr &&
            qobject_cast<TQuickAccessInvisibleAction*>(action) == nullptr &&
            qobject_cast<TQuickAccessMenuAction*>(action) == nullptr) {
            auto* entry = new TQuickAccessMenuAction(action, this);
            entries.append(entry);
            entryGroup->addAction(entry);
            adjustSize();
        }
        break;
    case QEvent::ActionRemoved:
        if (action == customizeButtonAction) {
            if (reAdding) {
                QWidget::addAction(trailingSeparator);
                QWidget::addAction(customizeButtonAction);
                reAdding = false;
            }
        } else if (auto* marker = qobject_cast<TQuickAccessInvisibleAction*>(action)) {
            entries.clear();
            const QList<QAction*> grouped = entryGroup->actions();
            for (qsizetype i = grouped.size() - 1; i >= 0; --i) {
                entryGroup->removeAction(grouped.at(i));
                delete grouped.at(i);
            }
            marker->deleteLater();
            addAction(new TQuickAccessInvisibleAction(entryGroup, this));
        }
        break;
    case QEvent::ActionChanged:
        if (action == customizeButtonAction)
            customizeButton->setDefaultAction(action);
        break;
    default:
        break;
    }
}

void TQuickAccessBar::paintEvent(QPaintEvent*)
{
    if (qobject_cast<TRibbon*>(parentWidget()) == nullptr)
        return;
    TQuickAccessBarStyleOption option;
    initStyleOption(&option);
    option.position = RibbonQuickAccessPosition();
    QPainter painter(this);
    if (DrawsRibbonElements(this))
        DrawRibbonElement(ERibbonElement::QuickAccessBar, option, &painter, this);
    else
        style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
}

bool TQuickAccessBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        adjustSize();
        if (parentWidget() != nullptr)
            parentWidget()->adjustSize();
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::PolishRequest:
    case QEvent::StyleChange:
        applyBackgroundColor();
        break;
    default:
        break;
    }
    return QToolBar::event(event);
}

void TQuickAccessBar::_AboutToShowCustomizeMenu()
{
    customizeMenu->clear();
    customizeMenu->addSection(tr("Visible Controls"));
    for (QAction* entry : std::as_const(entries))
        customizeMenu->addAction(entry);
    emit signalShowCustomizeMenu(customizeMenu);
}

void TQuickAccessBar::_Customize(QAction* action)
{
    auto* entry = qobject_cast<TQuickAccessMenuAction*>(action);
    if (entry == nullptr || entry->target == nullptr)
        return;
    QAction* target = entry->target;
    target->setVisible(!target->isVisible());
    const QByteArray key = target->property("_cm_QuickActionKey").toByteArray();
    if (target->isVisible())
        HiddenQuickActions().erase(key);
    else
        HiddenQuickActions().insert(key);
    entry->setChecked(target->isVisible());
    updateSeparators();
    SendRibbonLayoutRequest(parentWidget());
}

void TQuickAccessBar::updateSeparators()
{
    const QList<QAction*> all = actions();
    for (QAction* action : all) {
        if (action->isSeparator() && action != trailingSeparator)
            action->setVisible(false);
    }
    QAction* previous = nullptr;
    QAction* lastVisible = nullptr;
    for (QAction* action : all) {
        if (action->isVisible() && action->property("_cm_NeedSeparatorBefore").toBool() && lastVisible != nullptr) {
            if (previous != nullptr && previous->isSeparator()) {
                previous->setVisible(true);
            } else {
                auto* separator = new QAction(this);
                separator->setSeparator(true);
                insertAction(action, separator);
            }
            previous = action;
            lastVisible = action;
            continue;
        }
        if (action->isVisible() && !action->isSeparator() && action != customizeButtonAction &&
            qobject_cast<TQuickAccessInvisibleAction*>(action) == nullptr)
            lastVisible = action;
        previous = action;
    }
}
