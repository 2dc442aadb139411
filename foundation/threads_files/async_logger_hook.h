#pragma once

// The process-wide pointer to the asynchronous logger, through which log
// channels (the file buffer pool's statistics among them) register.

class TKorvaneAsyncLogger;

// Called with the new logger when the settings load and with null when they
// are saved at exit.
void SetAsyncLogger(TKorvaneAsyncLogger* logger);
// Null when there is none.
TKorvaneAsyncLogger* AsyncLogger();
