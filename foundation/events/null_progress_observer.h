#pragma once

// The one process-wide observer that reports nowhere, used to initialise
// observer fields so that callers never test for null.

#include "foundation/events/progress_observer.h"

class TNulllProgressObserver final : public IProgressObserver
{
public:
    int progress(double) override { return 0; }
    void notify(int) override {}
    void notifyDetail(int) override {}
    int64_t progressInterval() const override { return 0; }
};

IProgressObserver* NullProgressObserver();
// Stores the shared null observer's address in the field.
void DefaultProgressObserver(IProgressObserver** field);
bool IsNullProgressObserver(const IProgressObserver* observer);
