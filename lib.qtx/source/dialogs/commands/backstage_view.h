#pragma once

// TBackstageView: the full-window file menu, a navigator of pages on the
// left and the current page on the right, floating as a window of its own or
// docked in one of three sizes (1 over the document area with a margin,
// 2 without, 3 over the whole main area). The ribbon reaches it through its
// backstage interface, which the program fills with this view (the dialog
// layer may not include the ribbon). Main thread only.

#include "lib.qtx/source/dialogs/commands/backstage_navigator.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class QScrollArea;
class QToolButton;
class TBackstagePage;

// The window layout's record of the view's placement.
struct TBackstageInnerState
{
    qint32 kind = 12;
    qint32 flags = 0;
    QByteArray bytes;
    QUuid id;
};

class TBackstageView : public QWidget
{
    Q_OBJECT

public:
    TBackstageView(QWidget* hostArea, QWidget* mainArea, QWidget* widgetAbove);

    virtual QByteArray navigatorKeyOfSection(int section) const;
    virtual int sectionOfKind(int kind) const;
    virtual bool isDocked() const { return m_dimension != 0; }
    virtual QObject* contextObject() const;
    virtual void writeState(class TArchiveSerializer& writer, const char* key) const;
    virtual void readState(class TArchiveDeserializer& reader, const char* key);

    QAction* addPage(TBackstagePage* page, const TGroupSpec& group);
    void showPage(TBackstagePage* page, bool activate);
    void pageSelected(TBackstagePage* page);
    void setHelpButtonVisible(bool visible);
    TBackstageInnerState saveInnerState() const;
    void restoreInnerState(const TBackstageInnerState& state);
    bool isShownDocked() const { return isVisible() && isDocked(); }
    void dockTo(int dimension, bool force);
    void floatView();

    int dimension() const { return m_dimension; }
    int lastDockedDimension() const { return m_lastDockedDimension; }
    void setLastDockedDimension(int dimension) { m_lastDockedDimension = dimension; }
    int headerHeight() const { return m_headerHeight; }
    TBackstagePage* currentPage() const { return m_currentPage; }
    TBackstageNavigator& navigator() { return m_navigator; }
    QToolButton* extendButton() const { return m_extend; }
    QString headerHtml();

public slots:
    void _Toggle();
    void _show();
    void _Hide();
    void _Expand();
    void _ToggleFloat();
    void _RefreshThumbnail();
    void _SetupThumbnail();
    void _EnsureEnabledPage();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isPageEnabled(TBackstagePage* page) const;
    void layoutView();

    QScrollArea* m_pageArea = nullptr;
    QToolButton* m_thumbnail = nullptr;
    TBackstageNavigator m_navigator;
    QToolButton* m_help = nullptr;
    QToolButton* m_hide = nullptr;
    QToolButton* m_extend = nullptr;
    QToolButton* m_float = nullptr;
    QPointer<QWidget> m_widgetAbove;
    QPointer<QWidget> m_hostArea;
    QPointer<QWidget> m_mainArea;
    TBackstagePage* m_currentPage = nullptr;
    int m_leftWidth = 100;
    QList<TBackstagePage*> m_pages;
    QHash<QAction*, TBackstagePage*> m_pageOfAction;
    qint32 m_dimension = 1;
    qint32 m_lastDockedDimension = 1;
    TBackstageInnerState m_innerState;
    QByteArray m_floatingGeometry;
    QString m_headerHtml;
    QString m_headerKey;
    qint32 m_floatTransitions = 0;
    bool m_visibleOnRestore = false;
    int m_headerHeight = 80;
};
