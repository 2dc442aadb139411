#include "foundation/threads/global_context_mutex.h"

#include <QtCore/QMutex>

QMutex& GlobalContextMutex()
{
    // Never destroyed: users may still lock it while statics are torn down.
    static QMutex* const mutex = new QMutex;
    return *mutex;
}
