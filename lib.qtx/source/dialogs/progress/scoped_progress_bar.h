#pragma once

// TScopedProgressBar: the progress of a long operation on the main thread,
// for the operation's lifetime. It owns a progress dialog that shows only
// after a delay (so quick operations never flash a window), installs it as
// the application's current progress dialog (so code deep inside the
// operation reports through the static functions below), and puts the
// previous one back when it ends: nested bars report to the innermost
// dialog. Created on a worker thread, in a test mode or with the delay -1,
// a bar is inactive: every step answers "go on". Main thread only.

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <cstdint>

class QWidget;
class TProgressDialog;

class TScopedProgressBar : public QObject
{
    Q_OBJECT

public:
    // Mode 1: the user may cancel. The usual call is (parent, total, title,
    // 1, 500, false).
    TScopedProgressBar(QWidget* parent, int64_t total, const QString& title, int mode, int showDelayMs,
                       bool titleIsWindowTitle);
    // Bars end in the reverse order of their creation.
    ~TScopedProgressBar() override;
    TScopedProgressBar(const TScopedProgressBar&) = delete;
    TScopedProgressBar& operator=(const TScopedProgressBar&) = delete;

    // True to go on, false when the user cancelled; with throwOnCancel a
    // cancel raises the untitled exception instead.
    bool setProgress(int64_t value, bool throwOnCancel = false);
    void setText(const QString& text);
    void setTextAndTotal(const QString& text, int64_t total);

    bool isActive() const { return !m_inactive; }
    TProgressDialog* dialog() const;
    // The completion report of the end; on by default.
    void setReportWhenFinished(bool report) { m_reportWhenFinished = report; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<TProgressDialog> m_dialog;
    QPointer<TProgressDialog> m_previousDialog;
    QPointer<TScopedProgressBar> m_previousBar;
    QWidget* m_parent = nullptr;
    int m_delayTimer = 0;
    bool m_inactive = true;
    bool m_titleIsWindowTitle = false;
    bool m_cancellable = false;
    int64_t m_total = 0;
    QString m_title;
    QElapsedTimer m_duration;
    bool m_reportWhenFinished = true;
};

// The application's current scoped bar; null when none is active.
TScopedProgressBar* CurrentScopedProgressBar();

// The current dialog's cancel flag; without a dialog, whether the
// progress-cancel tag of the calling thread is active with the value 1.
bool IsProgressCancelled();
// A progress step of the current dialog's first bar, pumping events; true
// to go on. Without a current dialog nothing can be cancelled: true.
bool SetCurrentProgress(int64_t value, bool throwOnCancel);
// Switches the current dialog's first bar between busy and normal.
void SetCurrentProgressBusy(bool busy);
