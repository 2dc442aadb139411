#pragma once

// IProgressUi: a progress display that worker threads report to. Every
// call is queued to the display's thread (the main thread), so any thread
// may make it. A worker keeps the shared link of its progress dialog
// (TProgressDialog::workerLink), which stays valid when the dialog is gone:
// its calls are then dropped and it reads as cancelled.

#include <QtCore/QString>

#include <cstdint>

class TProgressDialog;

// The range of the progress bars, which show the done part in these steps.
inline constexpr int kProgressBarMaximum = 10000;

// What a work function driven by a progress dialog answers on each call;
// bit 3 or bit 4 ends the dialog.
enum EProgress : int32_t {
    kProgressGoOn = 0,
    kProgressSucceeded = 8,
    kProgressFailed = 16,
};

class IProgressUi
{
public:
    virtual ~IProgressUi() = default;
    // The implementing dialog; null once a link's dialog is gone.
    virtual TProgressDialog* progressDialog() = 0;
    virtual void notifyProgress(int bar, int64_t value) = 0;
    virtual void notifyProgress(int bar, double fraction) = 0;
    virtual void notifyMessage(int bar, const QString& message) = 0;
    // Ends with the message shown, blinking, and OK.
    virtual void notifySuccess(const QString& message) = 0;
    // Ends the dialog as accepted.
    virtual void notifyDone() = 0;
};
