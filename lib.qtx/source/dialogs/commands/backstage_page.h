#pragma once

// TBackstagePage: one page of the backstage view, with an optional
// navigator of sections on its left. The concrete pages override the
// virtual operations. Main thread only.

#include "lib.qtx/source/dialogs/commands/backstage_navigator.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class TBackstageView;

class TBackstagePage : public QWidget
{
    Q_OBJECT

public:
    TBackstagePage(QWidget* parent, bool alwaysAvailable);

    virtual void setDocumentKind(int kind);
    virtual void setContextObject(QObject* object);
    virtual void showSection(int type, int value);
    virtual void restoreSection(int kind);
    virtual void backstageClosed();
    virtual bool acceptsView() const { return true; }
    virtual bool isAvailable(QObject* document) const;
    virtual QString helpPage() const;

    QMenu* setupNavigator(QWidget* placeholder);
    void rememberEntry();
    static void CloseEnclosingBackstage(QWidget* widget);

    TBackstageNavigator& navigator() { return m_navigator; }
    const QIcon& icon() const { return m_icon; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    QByteArray contextKey() const { return m_contextKey; }
    void setContextKey(const QByteArray& key) { m_contextKey = key; }
    QByteArray lastEntry(const QByteArray& context) const { return m_lastEntryByContext.value(context); }

public slots:
    virtual void _bp_userHasPressedReturn();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TBackstageNavigator m_navigator;
    QWidget* m_view = nullptr;
    QIcon m_icon;
    QHash<QByteArray, QByteArray> m_lastEntryByContext;
    QByteArray m_contextKey;
    bool m_alwaysAvailable = false;
};
