#include "lib.qtx/source/dialogs/commands/backstage_navigator.h"

#include "lib.qtx/source/dialogs/commands/backstage_hooks.h"

#include <QtCore/QEvent>
#include <QtGui/QActionGroup>
#include <QtWidgets/QWidgetAction>

TNavigatorButton::TNavigatorButton(QWidget* parent)
    : QToolButton(parent)
{
    connect(this, &QToolButton::toggled, this, &TNavigatorButton::updatePalette);
    updatePalette();
}

void TNavigatorButton::updatePalette()
{
    const TBackstageHooks& hooks = BackstageHooks();
    if (!hooks.navigatorTextColor)
        return;
    QPalette palette = this->palette();
    const QColor color = hooks.navigatorTextColor(isChecked());
    palette.setColor(QPalette::Active, QPalette::ButtonText, color);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    setPalette(palette);
}

void TNavigatorButton::updateDocumentIcon()
{
    const TBackstageHooks& hooks = BackstageHooks();
    QAction* action = defaultAction();
    if (!action || !hooks.documentTypeIcon)
        return;
    QIcon icon;
    if (hooks.documentTypeIcon(action->data().toByteArray(), &icon)) {
        setIcon(icon);
        action->setIcon(icon);
    }
}

QSize TNavigatorButton::minimumSizeHint() const
{
    int width = sizeHint().width();
    if (style.indicatorColor != 0)
        width += 10;
    if (style.extra == 1 && style.flags != 21 && !(style.flags & 0x2))
        width += 20;
    return QToolButton::minimumSizeHint().expandedTo(QSize(width + 11, 32));
}

void TNavigatorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        updatePalette();
        updateDocumentIcon();
    }
    QToolButton::changeEvent(event);
}

TBackstageNavigator::TBackstageNavigator()
    : m_pageGroup(new QActionGroup(nullptr))
    , m_commandGroup(new QActionGroup(nullptr))
{
    m_pageGroup->setExclusive(true);
    connect(m_pageGroup, &QActionGroup::triggered, this, &TBackstageNavigator::onEntryTriggered);
}

TBackstageNavigator::~TBackstageNavigator()
{
    qDeleteAll(m_commands);
    delete m_commandGroup;
    delete m_pageGroup;
}

QMenu* TBackstageNavigator::createMenu(QWidget* parent, QWidget* view)
{
    m_view = view;
    auto* menu = new QMenu(parent);
    // Shown in place, not as a pop-up.
    menu->setWindowFlags(Qt::Widget);
    menu->setProperty("_cm_WideMenuSeparator", true);
    menu->setFocusPolicy(Qt::StrongFocus);
    m_menu = menu;
    return menu;
}

void TBackstageNavigator::addSeparator()
{
    if (m_menu)
        m_menu->addSeparator();
}

QWidgetAction* TBackstageNavigator::makeEntry(const QVariant& data, const QIcon& icon, const QString& text,
                                              bool checkable, const TGroupSpec& style)
{
    auto* action = new QWidgetAction(m_menu);
    action->setIcon(icon);
    action->setText(text);
    action->setData(data);
    action->setCheckable(checkable);
    auto* button = new TNavigatorButton(m_menu);
    button->style = style;
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setText(text);
    button->setIcon(icon);
    button->setDefaultAction(action);
    action->setDefaultWidget(button);
    connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    return action;
}

QAction* TBackstageNavigator::addEntry(const QByteArray& key, const QIcon& icon, const QString& text,
                                       const TGroupSpec& style, THandler handler)
{
    QWidgetAction* action = makeEntry(key, icon, text, true, style);
    if (m_menu)
        m_menu->addAction(action);
    m_entries.insert(key, action);
    m_pageGroup->addAction(action);
    m_handlers.insert(key, std::move(handler));
    return action;
}

QAction* TBackstageNavigator::addCommandEntry(const QByteArray& key, const QIcon& icon, const QString& text,
                                              const TGroupSpec& style)
{
    QWidgetAction* action = makeEntry(key, icon, text, false, style);
    if (m_menu)
        m_menu->addAction(action);
    m_entries.insert(key, action);
    return action;
}

int TBackstageNavigator::entryCount() const
{
    return int(m_pageGroup->actions().size());
}

QAction* TBackstageNavigator::entryAction(const QByteArray& key) const
{
    return m_entries.value(key).data();
}

void TBackstageNavigator::setCommandEnabled(const QVariant& data, bool enabled)
{
    for (QAction* action : std::as_const(m_commands)) {
        if (action->data() == data) {
            action->setEnabled(enabled);
            return;
        }
    }
}

bool TBackstageNavigator::isCheckableEntry(const QByteArray& key) const
{
    QAction* action = entryAction(key);
    return action && action->actionGroup() == m_pageGroup;
}

bool TBackstageNavigator::isEntryEnabled(const QByteArray& key) const
{
    QAction* action = entryAction(key);
    return action && action->isEnabled();
}

QByteArray TBackstageNavigator::currentEntry() const
{
    QAction* checked = m_pageGroup->checkedAction();
    return checked ? checked->data().toByteArray() : QByteArray();
}

QVariant TBackstageNavigator::currentCommandData() const
{
    for (QAction* action : m_commands) {
        if (action->isChecked())
            return action->data();
    }
    return {};
}

void TBackstageNavigator::selectEntry(const QByteArray& key, int value)
{
    m_autoSelect = value;
    QAction* action = entryAction(key);
    if (action && action->isEnabled()) {
        action->setChecked(true);
        action->trigger();
    }
    m_autoSelect = 1;
}

void TBackstageNavigator::triggerEntry(const QByteArray& key, const QVariant& value)
{
    QAction* action = entryAction(key);
    if (!action || action->isChecked())
        return;
    if (value.isValid())
        m_rememberedCommand[key] = value;
    action->trigger();
}

void TBackstageNavigator::setCommands(const QByteArray& key, const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (action->isCheckable())
            m_commandGroup->addAction(action);
    }
    m_commands = actions;
    if (!m_menu)
        return;
    // Right after the entry: before the action that follows it.
    const QList<QAction*> all = m_menu->actions();
    QAction* before = nullptr;
    const qsizetype at = all.indexOf(entryAction(key));
    if (at >= 0 && at + 1 < all.size())
        before = all.at(at + 1);
    m_menu->insertActions(before, actions);
}

void TBackstageNavigator::clearCommands()
{
    const QList<QAction*> grouped = m_commandGroup->actions();
    for (QAction* action : grouped)
        m_commandGroup->removeAction(action);
    const QList<QAction*> commands = std::exchange(m_commands, {});
    for (QAction* action : commands) {
        if (m_menu)
            m_menu->removeAction(action);
        delete action;
    }
    adjustWidth(true);
}

void TBackstageNavigator::selectCommand(const QVariant& data)
{
    auto find = [this](const QVariant& wanted) -> QAction* {
        if (!wanted.isValid())
            return nullptr;
        for (QAction* action : std::as_const(m_commands)) {
            if (action->data() == wanted)
                return action->isEnabled() && action->isCheckable() ? action : nullptr;
        }
        return nullptr;
    };
    QAction* chosen = find(data);
    if (!chosen)
        chosen = find(m_rememberedCommand.value(currentEntry()));
    if (!chosen) {
        for (QAction* action : std::as_const(m_commands)) {
            if (action->isEnabled() && action->isCheckable()) {
                chosen = action;
                break;
            }
        }
    }
    if (!chosen)
        return;
    chosen->trigger();
    m_rememberedCommand[currentEntry()] = chosen->data();
}

void TBackstageNavigator::rememberCommand(const QVariant& data)
{
    m_rememberedCommand[currentEntry()] = data;
}

int TBackstageNavigator::adjustWidth(bool alsoParent)
{
    if (!m_menu)
        return 0;
    const int width = qMax(m_menu->sizeHint().width(), m_menu->minimumWidth());
    m_menu->setMinimumWidth(width);
    if (alsoParent && m_menu->parentWidget())
        m_menu->parentWidget()->setMinimumWidth(width + 16);
    return width;
}

void TBackstageNavigator::onEntryTriggered(QAction* action)
{
    clearCommands();
    const QByteArray key = action->data().toByteArray();
    const auto handler = m_handlers.constFind(key);
    if (handler != m_handlers.constEnd() && *handler)
        (*handler)(key);
}
