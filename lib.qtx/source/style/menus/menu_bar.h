#pragma once

// TMenuBar: the program's menu bar. It keeps the menus added through
// AddMenuToMenuBar by their keys and tells the window that owns it about
// each new one; a main window's bar keeps Left, Right and Down for moving
// within the bar. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtWidgets/QMenuBar>

class QMenu;
class TMenu;

class TMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    TMenuBar(QWidget* parent, bool mainWindow);

    // Null when no menu was added under the key.
    QMenu* findMenu(const QByteArray& key) const;
    bool isMainWindowBar() const { return m_mainWindow; }

protected:
    bool event(QEvent* event) override;

private:
    friend void AddMenuToMenuBar(TMenuBar* bar, TMenu* menu, const QByteArray& key);

    QHash<QByteArray, QMenu*> m_menus;
    bool m_mainWindow = false;
};

// Stores the menu under the key (replacing an earlier one), adds it to the
// bar and tells the owner through its "menuAdded(QMenu*,QByteArray)": the
// main window for a main-menu-bar menu, else the bar's parent when it is a
// main window or a tool window.
void AddMenuToMenuBar(TMenuBar* bar, TMenu* menu, const QByteArray& key);

// Known to the meta-object system so that the style and the main window can
// test bars for it; nothing creates one.
class TWindowsMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    using QMenuBar::QMenuBar;

public slots:
    void _activate();
};
