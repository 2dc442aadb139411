#pragma once

// A pop-up menu that carries a widget (in practice a gallery) as an entry
// among ordinary actions, and that the user can enlarge with a size grip
// when the embedded gallery can grow.

#include <QtWidgets/QMenu>

class QWidgetAction;

class TCompositeMenu : public QMenu
{
    Q_OBJECT

public:
    // Height of the grip strip below the entries.
    static constexpr int kGripHeight = 11;

    explicit TCompositeMenu(QWidget* parent = nullptr);

    QWidgetAction* addWidget(QWidget* widget);
    bool isResizable() const { return resizable; }
    bool isResizing() const { return resizing; }
    int chosenWidth() const { return fixedWidth; }
    // The first direct child widget marked as a gallery; null.
    QWidget* embeddedGallery() const;
    // The grip's hot corner in menu coordinates.
    QRect gripCorner() const;

    QSize sizeHint() const override;

public slots:
    virtual void _AboutToShow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* usableGallery() const;

    bool resizable = false;
    bool resizing = false;
    int fixedWidth = -1;
};
