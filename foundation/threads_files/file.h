#pragma once

// TFile: the disk file. So far only its process-wide close notifier.

#include "foundation/settings/event_publisher.h"

class TFile
{
public:
    // Publishes event 0 whenever a file object closes its file, with the
    // file object as the first value. One instance, created before main.
    class TGlobalFileNotifier : public TEventPublisher
    {
    public:
        static TGlobalFileNotifier& instance();

    private:
        TGlobalFileNotifier();
    };
};
