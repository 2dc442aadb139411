#pragma once

// TMenuCommandBarBuilder: the menu bar, command bar and registry of one
// top-level window with its own commands, rebuilt when the user customises a
// menu or a command bar. The menus and bars themselves, the main window's
// bar refresh and the customisation dialog belong to the layers above; they
// install their parts in CommandBarHooks() at start. Main thread only.

#include "lib.qtx/source/actions/action_key.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <functional>
#include <memory>

class QMainWindow;
class QWidget;
class TActionRegistry;

class TMenuCommandBarBuilder : public QObject
{
    Q_OBJECT

public:
    // A menu or command key with its flags. Bit 0 matches every other bit-0
    // reference; bit 1 attaches a customised menu to the window's menu bar.
    struct TMenuReference
    {
        TActionKey key;
        int32_t word = 0;

        bool operator==(const TMenuReference&) const = default;
    };
    static constexpr int32_t MatchesAllBit = 0x1;
    static constexpr int32_t AttachToMenuBarBit = 0x2;

    TMenuCommandBarBuilder(QMainWindow* window, const TActionKey& registryKey, int registryKind,
                           const TMenuReference& barReference, int menuContext, const QIcon& icon);
    ~TMenuCommandBarBuilder() override;

    QMenuBar* createMenuBar(QMenuBar* existing);
    QToolBar* createCommandBar();
    void ensureRegistry();
    void buildMenus();
    void buildCommandBars();
    void customizeMenu(QWidget* parent, const QString& title, const TMenuReference& menu, int mode);
    void setBarsVisible(bool visible);

    TActionRegistry* registry() const { return m_registry.get(); }
    QMenuBar* menuBar() const { return m_menuBar; }
    QToolBar* commandBar() const { return m_commandBar; }
    const QList<TMenuReference>& menuKeys() const { return m_menuKeys; }
    void addMenuKey(const TMenuReference& menu) { m_menuKeys.append(menu); }
    void setExtraBar(QToolBar* bar) { m_extraBar = bar; }
    QList<QToolBar*>& customBars() { return m_customBars; }

signals:
    void signalCommandBarCustomization();

private slots:
    void _MenuCustomization(const TMenuCommandBarBuilder::TMenuReference& menu);
    void _CommandBarCustomization(const TActionKey& key, bool standard, bool custom);

private:
    // The application announces a customised menu by its key alone.
    void menuCustomizedByKey(const TActionKey& key);

    QList<TMenuReference> m_menuKeys;
    std::unique_ptr<TActionRegistry> m_registry;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QToolBar> m_extraBar;
    QPointer<QToolBar> m_commandBar;
    QMainWindow* m_window = nullptr;
    TActionKey m_registryKey;
    int m_registryKind = 0;
    int m_menuContext = 0;
    QIcon m_icon;
    QList<QToolBar*> m_customBars;
};

// What the builder asks of the menus, the docking engine and the
// customisation dialog. An entry not installed does nothing (or gives a
// plain bar).
struct TCommandBarHooks
{
    // A menu bar for the window (flag: the window is the main workspace); a
    // plain QMenuBar.
    std::function<QMenuBar*(QMainWindow* window, bool mainMenuBar)> createMenuBar;
    // Fills a cleared menu bar from the menu key.
    std::function<void(const TActionKey& menuKey, QMenuBar* bar, TActionRegistry* registry, int menuContext)>
        buildMenuBar;
    // Rebuilds the stand-alone menu of the key.
    std::function<void(const TActionKey& menuKey, TActionRegistry* registry, int menuContext)> rebuildMenu;
    // The window's command bar for the key; a plain QToolBar.
    std::function<QToolBar*(QMainWindow* window, const TActionKey& barKey)> createCommandBar;
    // Fills the command bar (or, without one, the custom bars) of the key.
    std::function<void(QToolBar* commandBar, QList<QToolBar*>& customBars, const TActionKey& key,
                       QMainWindow* window, TActionRegistry* registry, int menuContext)>
        buildCommandBars;
    // The main window redraws a further bar of the builder's.
    std::function<void(QMainWindow* window, QToolBar* bar)> refreshExtraBar;
    std::function<void(QList<QToolBar*>& customBars, const TActionKey& key)> rebuildCustomBars;
    // The command customisation dialog on one menu, modal.
    std::function<void(QWidget* parent, const QString& title, QMenuBar* menuBar,
                       const TMenuCommandBarBuilder::TMenuReference& menu, TActionRegistry* registry, int mode,
                       int menuContext)>
        openCustomizeDialog;
};

TCommandBarHooks& CommandBarHooks();
