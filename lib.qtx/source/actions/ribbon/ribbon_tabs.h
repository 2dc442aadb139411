#pragma once

// The tab strip of the ribbon: one tab per section laid out from the left,
// small action buttons from the right, the main button beside the strip,
// and the headers that gather the tabs of one context.

#include <QtCore/QList>
#include <QtGui/QIcon>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class IRibbonBackstage;
class IRibbonState;
class TContextHeader;
class TRibbonTabBar;

class TRibbonTab : public QWidget
{
    Q_OBJECT

public:
    TRibbonTab(const QIcon& icon, const QString& text, TRibbonTabBar* tabBar, int tabKind);

    QString text() const { return tabText; }
    void setText(const QString& text);
    QString contextTitle() const { return tabContextTitle; }
    void setContextTitle(const QString& title) { tabContextTitle = title; }
    int contextId() const { return tabContextId; }
    void setContextId(int id);
    TContextHeader* contextHeader() const { return header; }
    bool isCurrent() const { return current; }
    void setCurrent(bool on);
    bool isPopupShown() const { return popupShown; }
    void setPopupShown(bool on);
    int kind() const { return tabKind; }
    void updateLabel();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void signalPressedTab(QWidget* tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TContextHeader;
    friend class TRibbonTabBar;

    QSize sizeForWidth(int width) const;
    IRibbonState* ribbon() const;

    int margin = 3;
    QString tabText;
    QIcon icon;
    QString tabContextTitle;
    int tabContextId = 0;
    TContextHeader* header = nullptr;
    TRibbonTabBar* tabBar = nullptr;
    int tabKind = 0;
    mutable bool hintsValid = false;
    mutable QSize sizeHintCache{-1, -1};
    mutable QSize minimumSizeHintCache{-1, -1};
    mutable QSizePolicy cachedSizePolicy;
    bool hasText = false;
    bool current = false;
    bool popupShown = false;
};

// A run of tabs of one context, titled above them; owned by the ribbon.
class TContextHeader
{
public:
    explicit TContextHeader(TRibbonTab* tab);
    virtual ~TContextHeader();

    TRibbonTab* firstTab = nullptr;
    TRibbonTab* lastTab = nullptr;
    int contextId = 0;
    QString title;
    QRect rect;
};

class TRibbonTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit TRibbonTabBar(QWidget* ribbon);

    int addTab(const QIcon& icon, const QString& text, int tabKind);
    QAction* addActionButton(QAction* action);
    void setCurrentIndex(int index, bool force);
    int currentIndex() const;
    int count() const { return int(tabs.size()); }
    TRibbonTab* tabAt(int index) const;
    void updateTabs();
    void layoutTabs();
    IRibbonState* ribbon() const;
    const QList<QWidget*>& actionButtons() const { return buttons; }

    QSize sizeHint() const override;

public slots:
    void _SwitchToPrevNextTab(bool next);
    void _ActivateTab(QWidget* tab);

signals:
    void signalCurrentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QList<TRibbonTab*> tabs;
    QList<QWidget*> buttons;
    int current = -1;
    int margin = 1;
};

class TRibbonMainButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TRibbonMainButton(QWidget* ribbonControl);

    void setBackstageView(IRibbonBackstage* view);
    IRibbonBackstage* backstage() const { return backstageView; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void _OpenBackstage();

private:
    IRibbonBackstage* backstageView = nullptr;
};

// Colour of the tab strip's background; opaque (42, 78, 113) without a
// colour scheme.
QColor TabBarBackground();
