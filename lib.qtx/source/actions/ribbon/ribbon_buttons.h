#pragma once

// The small widgets on and around ribbon panels: the ribbon tool button,
// the separator line, the panel option button, the button of a folded
// panel and the framed thumbnail of the backstage view.

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QToolButton>

class ARibbonPanel;
class QEventLoop;

// Icon size of a ribbon button by size kind: 0 16, 1 24, 2 32, 3 the icon's
// first size (16 without one); (-1, -1) for other kinds.
QSize ribbonIconSize(const QIcon& icon, int kind);

class TRibbonToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TRibbonToolButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

class TRibbonPanelControlSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit TRibbonPanelControlSeparator(QWidget* panel);

    bool isDrawn() const { return drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initOption(class QStyleOption* option) const;

    bool drawn = true;
};

class TRibbonPanelOptionButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TRibbonPanelOptionButton(ARibbonPanel* panel);

    QSize sizeHint() const override;

protected:
    void actionEvent(QActionEvent* event) override;
};

class TFoldedRibbonPanelButton : public QToolButton
{
    Q_OBJECT

public:
    TFoldedRibbonPanelButton(QWidget* parent, ARibbonPanel* panel);
    ~TFoldedRibbonPanelButton() override;

    QSize sizeHint() const override;
    bool isPopupOpen() const { return popupLoop != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void _NeedExitMenu();

private:
    bool pressed = false;
    QEventLoop* popupLoop = nullptr;
    QPointer<ARibbonPanel> panel;
};

class TThumbnailButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TThumbnailButton(QWidget* parent = nullptr);

    void setThumbnailFrom();
    void clearThumbnail();
    bool hasThumbnailPixmap() const { return hasThumbnail; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap thumbnail;
    QRect innerRect{0, 0, -1, -1};
    QPointer<QWidget> source;
    const QWidget* sourceIdentity = nullptr;
    bool hasThumbnail = false;
};
