#include "source/audio_process/process_errors.h"

#include "foundation/system/exception.h"
#include "lib.qtx/source/application/application.h"

void LogProcessError(const TException& error, bool warnThroughSignal)
{
    if (error.message.isEmpty())
        return; // the silent cancel
    if (TApplication* application = TheApplication())
        application->logErrorRecord(error, warnThroughSignal);
}
