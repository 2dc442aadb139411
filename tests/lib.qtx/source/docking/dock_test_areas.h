#pragma once

// Small panels and tab groups for the dock space's tests: a panel has a
// fixed minimum size and dock flags; a tab group shows its current panel
// and answers the minimum of its panels, grown by a simulated insertion.
// The hooks fixture makes groups and panels through them.

#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/dock_space_hooks.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <memory>

class TDockTestPanel : public QWidget, public APanel
{
public:
    TDockTestPanel(const QByteArray& key, QSize minimum = QSize(40, 30), int flags = kDockFitsWide | kDockFitsTall)
        : APanel(this, flags, TContentId(QByteArray("Common"), key))
        , m_minimum(minimum)
    {
    }

    QString contentText(int) const override { return QString::fromLatin1(contentId().key); }
    QIcon contentIcon() const override { return {}; }
    int contentMode() const override { return 2; }
    int dockState() const override { return parentWidget() ? 1 : 0; }
    QByteArray saveContentState() const override { return state; }
    void restoreContentState(const QByteArray& data) override { state = data; }
    QSize minimumSizeHint() const override { return m_minimum; }
    QSize sizeHint() const override { return m_minimum; }

    QByteArray state;

private:
    QSize m_minimum;
};

class TDockTestGroup : public QWidget, public ATabGroup
{
public:
    TDockTestGroup(const QByteArray& key, const QByteArray& customData, QWidget* parent)
        : QWidget(parent)
        , ATabGroup(this, key)
        , m_customData(customData)
    {
    }
    ~TDockTestGroup() override { markDestroying(); }

    int tg_insertTabContent(int code, const TContent& content, bool) override
    {
        return insertTab({nullptr, content}, code);
    }
    int tg_insertPanel(int code, APanel* panel) override
    {
        panel->dockWidget()->setParent(this);
        return insertTab({panel, panel->content()}, code);
    }
    APanel* tg_removeTabAt(int index) override
    {
        if (index < 0 || index >= m_tabs.size())
            return nullptr;
        APanel* panel = m_tabs[index].panel;
        if (panel)
            tg_removePanel(panel);
        else
            m_tabs.removeAt(index);
        return panel;
    }
    void tg_removePanel(APanel* panel) override
    {
        const int index = tg_indexOfPanel(panel);
        if (index < 0)
            return;
        m_tabs.removeAt(index);
        panel->dockWidget()->setParent(nullptr);
        m_current = std::min(m_current, int(m_tabs.size()) - 1);
    }
    void tg_setCurrentIndex(int index) override { m_current = index; }
    int tg_currentIndex() const override { return m_current; }
    QWidget* tg_tabBar() const override { return nullptr; }
    bool tg_isTabEnabled(int) const override { return true; }
    int tg_numTabs() const override { return int(m_tabs.size()); }
    int tg_indexOfPanel(APanel* panel) const override
    {
        for (int i = 0; i < m_tabs.size(); ++i) {
            if (m_tabs[i].panel == panel)
                return i;
        }
        return -1;
    }
    TContent tg_contentAt(int index) const override
    {
        const TTab& tab = m_tabs[index];
        return tab.panel ? tab.panel->content() : tab.content;
    }
    TContentId tg_contentIdAt(int index) const override { return tg_contentAt(index).id; }
    bool tg_isTabPending(int index) const override { return m_tabs[index].panel == nullptr; }
    APanel* tg_panelAt(int index) const override
    {
        return index >= 0 && index < m_tabs.size() ? m_tabs[index].panel : nullptr;
    }
    APanel* tg_currentPanel() const override { return tg_panelAt(m_current); }
    QByteArray tg_customData() const override { return m_customData; }
    void tg_updateTab(int) override {}
    void tg_setTabEnabled(int, bool, bool) override {}
    void tg_setTabLabelHidden(int, bool) override {}

    QSize minimumSizeHint() const override
    {
        QSize size(20, 20);
        for (const TTab& tab : m_tabs) {
            if (tab.panel)
                size = size.expandedTo(tab.panel->dockWidget()->minimumSizeHint());
        }
        return adjustForPending(size);
    }

private:
    struct TTab
    {
        APanel* panel = nullptr;
        TContent content;
    };

    int insertTab(const TTab& tab, int code)
    {
        int index = TDockPlace(QByteArray(), code).resolve(this, tab.content.id);
        if (index < 0 || index > m_tabs.size())
            index = int(m_tabs.size());
        m_tabs.insert(index, tab);
        return index;
    }

    QList<TTab> m_tabs;
    QByteArray m_customData;
    int m_current = -1;
};

// Installs factories that make test groups, and panels by content key from
// a table the test fills; removes them again.
class TDockTestHooks
{
public:
    TDockTestHooks()
    {
        DockSpaceHooks() = TDockSpaceHooks();
        DockSpaceHooks().createTabGroup = [](const QByteArray& key, const QByteArray& customData, QWidget* parent) {
            return new TDockTestGroup(key, customData, parent);
        };
        DockSpaceHooks().createPanel = [this](const TContent& content, bool& pending) -> APanel* {
            pending = false;
            return panels.value(content.id.key, nullptr);
        };
    }
    ~TDockTestHooks() { DockSpaceHooks() = TDockSpaceHooks(); }
    TDockTestHooks(const TDockTestHooks&) = delete;
    TDockTestHooks& operator=(const TDockTestHooks&) = delete;

    QHash<QByteArray, APanel*> panels;
};
