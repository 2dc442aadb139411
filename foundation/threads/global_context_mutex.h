#pragma once

// The one process-wide mutex under which codecs and a few other users load
// libraries and fill tables that the whole process shares. Callers lock
// and unlock it themselves; it lives as long as the process.

class QMutex;

QMutex& GlobalContextMutex();
