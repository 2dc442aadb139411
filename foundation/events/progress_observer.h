#pragma once

// IProgressObserver: the progress sink of long passes (file building,
// rendering, saving, analyses).

#include <cstdint>

class IProgressObserver
{
public:
    virtual ~IProgressObserver() = default;

    // The fraction done, 0 to 1; an answer of 1 asks the caller to cancel.
    virtual int progress(double fraction) = 0;
    // Optional integer notifications; nothing unless overridden.
    virtual void notify(int value) { static_cast<void>(value); }
    virtual void notifyDetail(int value) { static_cast<void>(value); }
    // The shortest interval in milliseconds the observer wants between two
    // progress calls.
    virtual int64_t progressInterval() const { return 0; }
};
