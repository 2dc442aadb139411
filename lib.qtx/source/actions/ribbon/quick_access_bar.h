#pragma once

// The small tool bar of frequent commands in the ribbon's title row or under
// its sections, with a customise drop-down that hides and shows single
// commands; the keys of hidden commands live in the settings.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

class QActionGroup;
class QMenu;
class QToolButton;

// Sorted byte strings without duplicates: a linear look-up up to 8 keys,
// a binary one beyond.
class TSortedKeySet
{
public:
    bool contains(const QByteArray& key) const;
    void insert(const QByteArray& key);
    void erase(const QByteArray& key);
    void clear() { keys.clear(); }
    const QList<QByteArray>& values() const { return keys; }

private:
    QList<QByteArray> keys;
};

// "HiddenQuickActions" of the settings group "QuickAccessBar".
TSortedKeySet& HiddenQuickActions();

class TQuickAccessMenuAction : public QAction
{
    Q_OBJECT

public:
    TQuickAccessMenuAction(QAction* target, QToolBar* bar);

    QAction* target = nullptr;
};

class TQuickAccessInvisibleAction : public QAction
{
    Q_OBJECT

public:
    TQuickAccessInvisibleAction(QActionGroup* group, QObject* parent);

    QActionGroup* group = nullptr;
};

class TQuickAccessBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TQuickAccessBar(QWidget* parent);

    void addQuickAction(QAction* command, const char* key, bool separatorBefore);
    TQuickAccessMenuAction* entryFor(QAction* command) const;
    int visibleQuickActionCount() const;
    void setOwnBackground(bool on);
    void applyBackgroundColor();
    void refreshIcons();
    QMenu* customizeMenuWidget() const { return customizeMenu; }
    QToolButton* customizeButtonWidget() const { return customizeButton; }
    const QList<QAction*>& menuEntries() const { return entries; }
    void updateSeparators();

    QSize sizeHint() const override;

signals:
    void signalShowCustomizeMenu(QMenu* menu);
    void signalDoubleClicked();

protected:
    void actionEvent(QActionEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private slots:
    void _Customize(QAction* entry);
    void _AboutToShowCustomizeMenu();

private:
    QIcon customizeIcon() const;

    QToolButton* customizeButton = nullptr;
    QMenu* customizeMenu = nullptr;
    QAction* customizeButtonAction = nullptr;
    QActionGroup* entryGroup = nullptr;
    QList<QAction*> entries;
    QAction* trailingSeparator = nullptr;
    bool reAdding = false;
};
