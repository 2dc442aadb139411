#include "lib.qtx/source/actions/command_bar_builder.h"

#include "lib.qtx/source/actions/action_registry.h"
#include "lib.qtx/source/application/gui_application.h"

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

TCommandBarHooks& CommandBarHooks()
{
    static TCommandBarHooks hooks;
    return hooks;
}

TMenuCommandBarBuilder::TMenuCommandBarBuilder(QMainWindow* window, const TActionKey& registryKey, int registryKind,
                                               const TMenuReference& barReference, int menuContext,
                                               const QIcon& icon)
    : m_window(window)
    , m_registryKey(registryKey)
    , m_registryKind(registryKind)
    , m_menuContext(menuContext)
    , m_icon(icon)
{
    if (!registryKey.isEmpty())
        ensureRegistry();
    // Without a bar reference the window keeps its menus as built.
    if (barReference.word == 0 || barReference.key.isEmpty())
        return;
    m_menuKeys.append(barReference);
    if (TGuiApplication* application = TheGuiApplication()) {
        connect(application, &TGuiApplication::signalMenuCustomization, this,
                &TMenuCommandBarBuilder::menuCustomizedByKey);
        connect(application, &TGuiApplication::signalCommandBarCustomization, this,
                &TMenuCommandBarBuilder::_CommandBarCustomization);
    }
}

TMenuCommandBarBuilder::~TMenuCommandBarBuilder()
{
    m_registry.reset();
}

QMenuBar* TMenuCommandBarBuilder::createMenuBar(QMenuBar* existing)
{
    QMenuBar* bar = existing;
    if (!bar) {
        const TCommandBarHooks& hooks = CommandBarHooks();
        bar = hooks.createMenuBar ? hooks.createMenuBar(m_window, m_menuContext == 0) : new QMenuBar(m_window);
    }
    bar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar = bar;
    return bar;
}

QToolBar* TMenuCommandBarBuilder::createCommandBar()
{
    if (m_menuKeys.isEmpty())
        return m_commandBar;
    const TCommandBarHooks& hooks = CommandBarHooks();
    QToolBar* bar = hooks.createCommandBar ? hooks.createCommandBar(m_window, m_menuKeys.first().key)
                                           : new QToolBar(m_window);
    bar->setObjectName(QStringLiteral("commandBar"));
    m_commandBar = bar;
    return bar;
}

void TMenuCommandBarBuilder::ensureRegistry()
{
    if (m_registry)
        return;
    m_registry = std::make_unique<TActionRegistry>(m_window, m_registryKey, m_registryKind, m_icon);
    RegisterActionRegistry(m_registry.get());
}

void TMenuCommandBarBuilder::buildMenus()
{
    ensureRegistry();
    const QList<TMenuReference> keys = m_menuKeys;
    for (const TMenuReference& menu : keys)
        _MenuCustomization(menu);
    m_registry->connectActions();
}

void TMenuCommandBarBuilder::buildCommandBars()
{
    ensureRegistry();
    if (!m_menuKeys.isEmpty())
        _CommandBarCustomization(m_menuKeys.first().key, true, true);
    m_registry->connectActions();
}

void TMenuCommandBarBuilder::customizeMenu(QWidget* parent, const QString& title, const TMenuReference& menu,
                                           int mode)
{
    const TCommandBarHooks& hooks = CommandBarHooks();
    if (!hooks.openCustomizeDialog)
        return;
    TMenuReference target = menu;
    if ((menu.word == 0 || menu.key.isEmpty()) && !m_menuKeys.isEmpty())
        target = m_menuKeys.first();
    if (target.key.isEmpty())
        return;
    ensureRegistry();
    QMenuBar* bar = (target.word & AttachToMenuBarBit) ? m_menuBar.data() : nullptr;
    hooks.openCustomizeDialog(parent, title, bar, target, m_registry.get(), mode, m_menuContext);
}

void TMenuCommandBarBuilder::setBarsVisible(bool visible)
{
    if (m_menuBar)
        m_menuBar->setVisible(visible);
    if (m_commandBar)
        m_commandBar->setVisible(visible);
    for (QToolBar* bar : std::as_const(m_customBars)) {
        // An empty custom bar stays as the user left it.
        if (bar && !bar->actions().isEmpty())
            bar->setVisible(visible);
    }
}

void TMenuCommandBarBuilder::_MenuCustomization(const TMenuReference& menu)
{
    const TCommandBarHooks& hooks = CommandBarHooks();
    bool menuBarRebuilt = false;
    for (qsizetype i = 0; i < m_menuKeys.size(); ++i) {
        const TMenuReference entry = m_menuKeys.at(i);
        const bool matches = entry == menu || ((entry.word & MatchesAllBit) && (menu.word & MatchesAllBit));
        if (!matches)
            continue;
        if (i == 0) {
            if (!m_menuBar)
                continue;
            m_menuBar->clear();
            if (hooks.buildMenuBar)
                hooks.buildMenuBar(entry.key, m_menuBar, m_registry.get(), m_menuContext);
            menuBarRebuilt = true;
        } else if (hooks.rebuildMenu) {
            hooks.rebuildMenu(entry.key, m_registry.get(), m_menuContext);
        }
    }
    if (menuBarRebuilt && m_registry)
        m_registry->connectActions();
}

void TMenuCommandBarBuilder::menuCustomizedByKey(const TActionKey& key)
{
    // The key alone names the menu; each entry of it is rebuilt once.
    const QList<TMenuReference> keys = m_menuKeys;
    for (const TMenuReference& entry : keys) {
        if (entry.key == key)
            _MenuCustomization(entry);
    }
}

void TMenuCommandBarBuilder::_CommandBarCustomization(const TActionKey& key, bool standard, bool custom)
{
    const TCommandBarHooks& hooks = CommandBarHooks();
    bool rebuilt = false;
    for (const TMenuReference& entry : std::as_const(m_menuKeys)) {
        if (entry.key != key)
            continue;
        if (standard) {
            if (hooks.buildCommandBars)
                hooks.buildCommandBars(m_commandBar, m_customBars, key, m_window, m_registry.get(), m_menuContext);
            if (m_extraBar && m_extraBar->isVisible() && hooks.refreshExtraBar)
                hooks.refreshExtraBar(m_window, m_extraBar);
            rebuilt = true;
        }
        if (custom) {
            if (hooks.rebuildCustomBars)
                hooks.rebuildCustomBars(m_customBars, key);
            rebuilt = true;
        }
    }
    if (rebuilt)
        emit signalCommandBarCustomization();
}
