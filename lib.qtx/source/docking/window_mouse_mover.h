#pragma once

// Moves a window while the user drags one of its handle widgets (installed
// as an event filter on each), from the client area or from a handle in the
// non-client area, and keeps the grab point under the pointer when the
// window crosses onto a screen of another pixel ratio. Under X11 the window
// manager does the moving (QWindow::startSystemMove). Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <memory>

class QMouseEvent;
class QWidget;

class TWindowMouseMover : public QObject
{
    Q_OBJECT

public:
    // activateOnPress: a press activates and focuses the window.
    TWindowMouseMover(QObject* parent, QWidget* window, bool activateOnPress);
    ~TWindowMouseMover() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool hasGrab() const { return m_grab != nullptr; }
    bool isGrabbing() const { return m_grab && m_grab->grabbing; }

    // Where the press point lies from the window's position: scaled by the
    // ratio at the grab when the ratio fell, by the current one when it rose.
    static QPoint moveOffset(const QPoint& pressPosition, double currentRatio, double grabRatio);

private:
    struct TGrab
    {
        QPoint pressPosition; // handle coordinates
        double ratio = 1.0;   // device pixel ratio when the grab began
        bool grabbing = false;
        bool nonClient = false;
    };

    bool mousePress(QWidget* handle, QMouseEvent* event);
    bool mouseMove(QWidget* handle, QMouseEvent* event);
    void startGrabbing(QWidget* handle);
    void endGrab(QWidget* handle);
    void moveWindow(QWidget* handle, const QPointF& globalPosition);

    std::unique_ptr<TGrab> m_grab;
    QPointer<QWidget> m_window;
    bool m_activateOnPress = false;
};
