#pragma once

// The layout of a ribbon panel: every action it receives becomes a control
// (a ribbon tool button, a separator or the widget of a QWidgetAction) and
// a layout item. The placement itself belongs to the subclasses.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtGui/QAction>
#include <QtWidgets/QWidgetItem>

class QToolButton;

class ARibbonPanelLayout : public QGridLayout
{
    Q_OBJECT

public:
    explicit ARibbonPanelLayout(QWidget* panel) : QGridLayout(panel) {}

    virtual void insertAction(int index, QAction* action) = 0;
    virtual int indexOfWidget(QWidget* widget) const = 0;
    virtual int indexOfAction(QAction* action) const = 0;
    virtual int indexAfterWidget(QWidget* widget) const = 0;
    virtual QWidget* widgetAt(int index) const = 0;
    virtual void clearWidthCandidates() = 0;
    virtual void fitGalleries(QRect rect) = 0;
    virtual QList<int> candidateWidths(int height, int targetWidth) = 0;
    virtual void resetItems(bool recompute) = 0;
};

class TRibbonPanelLayoutItem : public QWidgetItem
{
public:
    TRibbonPanelLayoutItem(QWidget* control, QAction* action, bool beginsGroup, bool fromWidgetAction);

    bool isEmpty() const override;
    QWidget* control() const { return controlGuard.data(); }

    // Guarded: the panel's actions may go before its layout.
    QPointer<QAction> action;
    QRect geometry;
    QSize cachedSize{-1, -1};
    int groupRemainder = 0;
    QList<int> widthCandidates;
    bool fromWidgetAction = false;
    bool beginsGroup = false;
    bool wrapped = false;

private:
    // The control may be destroyed before its item (a panel child).
    QPointer<QWidget> controlGuard;
};

class TRibbonPanelLayout : public ARibbonPanelLayout
{
public:
    explicit TRibbonPanelLayout(QWidget* panel);
    ~TRibbonPanelLayout() override;

    void insertAction(int index, QAction* action) override;
    int indexOfWidget(QWidget* widget) const override;
    int indexOfAction(QAction* action) const override;
    int indexAfterWidget(QWidget* widget) const override;
    QWidget* widgetAt(int index) const override;
    void clearWidthCandidates() override;
    void fitGalleries(QRect rect) override;
    QList<int> candidateWidths(int height, int targetWidth) override;
    void resetItems(bool recompute) override;

    virtual void computeLayout();
    virtual TRibbonPanelLayoutItem* createItem(QAction* action);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    void invalidate() override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    TRibbonPanelLayoutItem* layoutItem(int index) const;
    bool isDirty() const { return dirty; }

    // The ribbon binding of a tool button to its action, wired to the panel.
    static void bindToolButton(QAction* action, QToolButton* button, QWidget* panel);

protected:
    int contentHeight() const;
    // The size the flows use: the cached size, else the base size, else the
    // size hint; stored as the cached size.
    QSize flowSize(TRibbonPanelLayoutItem* item) const;
    void finishLayout(bool spread);
    void spreadVertically(const QList<TRibbonPanelLayoutItem*>& column, double height);
    void ensureComputed() const;

    QWidget* panel = nullptr;
    QList<TRibbonPanelLayoutItem*> items;
    QSize hintSize{-1, -1};
    QSize minSize{-1, -1};
    bool dirty = true;
    bool gridManaged = false;
    int lastGalleryWidth = -1;
    bool nextBeginsGroup = false;
};
