#pragma once

// The list of the backstage view and of each backstage page: a vertical
// menu of big checkable entries, each a TNavigatorButton inside a
// QWidgetAction, with the commands of the current entry shown below it.
// Main thread only.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <functional>

class QAction;
class QActionGroup;
class QWidgetAction;

// The look of one entry, passed on to the style: indicator colour (2 blue to
// 6 purple), position in its group (1 alone, 6 first, 3 inside, 5 last),
// style flags (13 the view's page list, 14 by default) and an extra word.
struct TGroupSpec
{
    int indicatorColor = 3;
    int indicatorPosition = 1;
    int flags = 14;
    int extra = 0;
};

class TNavigatorButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TNavigatorButton(QWidget* parent);

    TGroupSpec style;

    void updatePalette();
    void updateDocumentIcon();
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
};

class TBackstageNavigator : public QObject
{
    Q_OBJECT

public:
    using THandler = std::function<void(const QByteArray& key)>;

    TBackstageNavigator();
    ~TBackstageNavigator() override;

    QMenu* createMenu(QWidget* parent, QWidget* view);
    QMenu* menu() const { return m_menu; }
    void addSeparator();
    QAction* addEntry(const QByteArray& key, const QIcon& icon, const QString& text, const TGroupSpec& style,
                      THandler handler);
    QAction* addCommandEntry(const QByteArray& key, const QIcon& icon, const QString& text, const TGroupSpec& style);
    QWidgetAction* makeEntry(const QVariant& data, const QIcon& icon, const QString& text, bool checkable,
                             const TGroupSpec& style);

    int entryCount() const;
    QAction* entryAction(const QByteArray& key) const;
    void setCommandEnabled(const QVariant& data, bool enabled);
    bool isCheckableEntry(const QByteArray& key) const;
    bool isEntryEnabled(const QByteArray& key) const;
    QByteArray currentEntry() const;
    QVariant currentCommandData() const;
    void selectEntry(const QByteArray& key, int value);
    void triggerEntry(const QByteArray& key, const QVariant& value);
    // The navigator owns the actions from here on.
    void setCommands(const QByteArray& key, const QList<QAction*>& actions);
    void clearCommands();
    void selectCommand(const QVariant& data);
    void rememberCommand(const QVariant& data);
    QVariant rememberedCommand(const QByteArray& key) const { return m_rememberedCommand.value(key); }
    void setRememberedCommand(const QByteArray& key, const QVariant& data) { m_rememberedCommand[key] = data; }
    const QList<QAction*>& commands() const { return m_commands; }
    int adjustWidth(bool alsoParent);
    int autoSelect() const { return m_autoSelect; }

private slots:
    void onEntryTriggered(QAction* action);

private:
    QPointer<QMenu> m_menu;
    QActionGroup* m_pageGroup = nullptr;
    QHash<QByteArray, QPointer<QWidgetAction>> m_entries;
    QActionGroup* m_commandGroup = nullptr;
    QList<QAction*> m_commands;
    QHash<QByteArray, THandler> m_handlers;
    QHash<QByteArray, QVariant> m_rememberedCommand;
    QPointer<QWidget> m_view;
    int m_autoSelect = 1;
};
