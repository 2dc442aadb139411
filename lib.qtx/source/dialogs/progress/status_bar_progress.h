#pragma once

// The progress of a document's background task in the status bar of its
// editor window: a bar, the elapsed and remaining time, and Cancel and
// Pause buttons. The view hands every background-task notification of its
// document to update(), whose answer carries the user's request (cancel,
// pause, resume) back to the document. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolButton>

#include "source/shared/strong_bool.h"

#include <cstdint>

class QAction;
class QStatusBar;
class QWidget;

struct BAskConfirmation_tag;
using BAskConfirmation = TStrongBool<BAskConfirmation_tag>;

// Where a background task stands.
struct TStatusProgressRecord
{
    double fraction = 0.0; // 0 to 1
    QString elapsedText;
    QString remainingText;
};

// The bar; a press opens the tool window of the background tasks.
class TStatusProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit TStatusProgressBar(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TStatusBarProgressControl : public QObject
{
    Q_OBJECT

public:
    // Flag bits of setActive and update.
    enum EFlag : int32_t {
        kShowWidgets = 0x01,     // setActive: show or hide the widgets
        kOfferPause = 0x02,      // setActive: Pause is offered
        kOfferCancel = 0x04,     // setActive: Cancel is offered
        kPausedState = 0x20,     // update: the task is paused
        kBusyState = 0x20000,    // update: the buttons are disabled
        kHideCancel = 0x80000,
        kShowCancel = 0x100000,
        kHidePause = 0x200000,
        kShowPause = 0x400000,
    };

    explicit TStatusBarProgressControl(QObject* parent = nullptr);
    ~TStatusBarProgressControl() override;

    // Adds the widgets to the status bar, hidden; Cancel's tool tip names
    // the action's shortcut.
    void attach(QStatusBar* statusBar, const QAction* cancelAction);
    void setActive(bool active, int32_t flags);
    // The run state the flags give (RunStateOfFlags), or the user's
    // request since: 1 cancel, 2 pause, 3 resume.
    int32_t update(const TStatusProgressRecord& record, int32_t flags);

    bool isActive() const { return m_active; }
    QToolButton* cancelButton() const { return m_cancelButton; }
    QToolButton* pauseButton() const { return m_pauseButton; }
    TStatusProgressBar* progressBar() const { return m_bar; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QWidget* buttonContainer() const { return m_container; }

public slots:
    void _PauseTask(bool status);
    void _CancelTask(BAskConfirmation ask);
    void _CancelTask();

private:
    QPointer<QToolButton> m_cancelButton;
    QPointer<QToolButton> m_pauseButton;
    QPointer<QWidget> m_container;
    QPointer<TStatusProgressBar> m_bar;
    QPointer<QLabel> m_timeLabel;
    int32_t m_cancelState = 5; // 5 none, 0 cancel requested
    int32_t m_pauseState = 5;  // 5 none, 0 pause requested, 2 resume requested
    int32_t m_lastFlags = 1;
    bool m_active = false;
};

// The run state of notification flags: 0 without flags, 2 paused, else 1
// while busy and 3 running.
int32_t RunStateOfFlags(int32_t flags);
