#pragma once

// TSplitter: the splitter of editor panes whose handles collapse and
// restore a pane on a double click. With handle kind 1 it makes
// TSplitterHandle handles; the sizes taken just before the last collapse
// are kept so that the next toggle puts them back. Main thread only.

#include <QtCore/QList>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QSplitterHandle>

class TSplitter : public QSplitter
{
    Q_OBJECT

public:
    static constexpr int kCollapsibleHandles = 1;

    explicit TSplitter(QWidget* parent = nullptr);
    ~TSplitter() override;

    // Set before the panes are added: handles are made with each pane.
    void setHandleKind(int kind) { m_handleKind = kind; }
    int handleKind() const { return m_handleKind; }
    const QList<int>& savedSizes() const { return m_savedSizes; }

public slots:
    void _SplitterMoved(int pos, int iFrontier);
    void _ToggleCollapsing(QSplitterHandle* handle);

protected:
    QSplitterHandle* createHandle() override;

private:
    int m_handleKind = 0;
    QList<int> m_savedSizes;
};

class TSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    TSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
    ~TSplitterHandle() override;

signals:
    void signalToggleCollapsing(QSplitterHandle* handle);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// How CollapseSplitterWidget moves a pane out of sight.
enum ESplitterCollapse : int {
    kCollapseToRight = 1, // horizontal: the handle before the pane goes to the far end
    kCollapseToLeft = 4,  // horizontal: the handle after the pane goes to 0
    kCollapseDown = 16,   // vertical: the handle before the pane goes to the bottom
    kCollapseUp = 64,     // vertical: the handle after the pane goes to 0
};

// Collapses the pane by moving one handle; nothing for a pane that is not
// collapsible or a splitter of at most one pane.
void CollapseSplitterWidget(QSplitter* splitter, int index, int direction);
