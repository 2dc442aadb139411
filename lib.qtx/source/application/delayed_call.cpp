#include "lib.qtx/source/application/delayed_call.h"

#include "lib.qtx/source/application/application.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QMetaMethod>
#include <QtCore/QMimeData>
#include <QtCore/QTimerEvent>

namespace {

// The first method of that plain name taking argumentCount arguments.
int FindMethod(const QObject* object, const QByteArray& name, int argumentCount)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == name && method.parameterCount() == argumentCount)
            return i;
    }
    return -1;
}

// A synchronous call with no argument or one argument passed by address;
// the slot's parameter type is the caller's promise.
void InvokeDirect(QObject* object, const QByteArray& name, const void* argument, bool withArgument)
{
    const int index = FindMethod(object, name, withArgument ? 1 : 0);
    if (index < 0) {
        qWarning("QMetaObject::invokeMethod: No such method %s::%s", object->metaObject()->className(),
                 name.constData());
        return;
    }
    void* args[2] = {nullptr, const_cast<void*>(argument)};
    object->qt_metacall(QMetaObject::InvokeMetaMethod, index, args);
}

void RegisterDelayedCallTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<TMimeDataPtr>("TMimeDataPtr");
        qRegisterMetaType<TPostedCall>("TPostedCall");
        return true;
    }();
    (void)registered;
}

} // namespace

int DelayCodeMilliseconds(int delayCode)
{
    static constexpr int kTable[] = {0, 0, 1, 10, 100, 1000, 2000};
    if (delayCode >= 1000)
        return delayCode - 1000;
    if (delayCode >= 1 && delayCode <= 6)
        return kTable[delayCode];
    return 0;
}

TSingleShotTimer::TSingleShotTimer(int ms)
    : QObject(QAbstractEventDispatcher::instance())
{
    timerId = startTimer(ms, ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
}

TSingleShotTimer::~TSingleShotTimer()
{
    if (timerId != 0)
        killTimer(timerId);
}

void TSingleShotTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId)
        return;
    killTimer(timerId);
    timerId = 0;
    emit signalTimeOut();
    delete this;
}

TSingleShotTimer* MakeSingleShotTimer(int ms, QObject* receiver, const char* slotSignature)
{
    if (receiver == nullptr || slotSignature == nullptr)
        return nullptr;
    auto* timer = new TSingleShotTimer(ms);
    QObject::connect(timer, SIGNAL(signalTimeOut()), receiver, slotSignature);
    return timer;
}

TSingleShotTimer* DelayedCall(QObject* receiver, const char* slotName, int delayCode)
{
    if (receiver == nullptr || slotName == nullptr)
        return nullptr;
    if (delayCode == 0) {
        QMetaObject::invokeMethod(receiver, slotName, Qt::QueuedConnection);
        return nullptr;
    }
    const QByteArray signature = QByteArray("1") + slotName + "()";
    return MakeSingleShotTimer(DelayCodeMilliseconds(delayCode), receiver, signature.constData());
}

TAsynchroProcedure::TAsynchroProcedure(QObject* target, const QByteArray& member, QObject* subject,
                                       const QVariantList& arguments)
    : target(target)
    , member(member)
    , arguments(arguments)
    , subject(subject)
{
}

TAsynchroProcedure::~TAsynchroProcedure()
{
    delete timer.data();
}

void TAsynchroProcedure::schedule(int delayCode)
{
    timer = DelayedCall(this, "_Exec", delayCode);
}

void TAsynchroProcedure::_Exec()
{
    if (QObject* object = target.data())
        InvokeDirect(object, member, this, true);
    deleteLater();
}

TPostedCallDriver::TPostedCallDriver(QObject* target, const QByteArray& member, const TPostedCall& call)
    : target(target)
    , member(member)
    , call(call)
{
}

TPostedCallDriver::~TPostedCallDriver()
{
    delete timer.data();
}

void TPostedCallDriver::schedule(int delayCode)
{
    timer = delayCode != 0 ? DelayedCall(this, "_DelayedExec", delayCode) : DelayedCall(this, "_DelayedExecAsap", 0);
}

void TPostedCallDriver::_DelayedExec()
{
    if (QObject* object = target.data())
        InvokeDirect(object, member, &call, true);
    else if (TApplication* application = TheApplication())
        application->purgeDelayedCalls();
    deleteLater();
}

void TPostedCallDriver::_DelayedExecAsap()
{
    if (QObject* object = target.data())
        InvokeDirect(object, member, nullptr, false);
    else if (TApplication* application = TheApplication())
        application->purgeAsapCalls();
    deleteLater();
}

bool PostDropEvent(QObject* receiver, const TMimeDataPtr& data)
{
    RegisterDelayedCallTypes();
    return receiver != nullptr
        && QMetaObject::invokeMethod(receiver, "_postedDropEvent", Qt::QueuedConnection, Q_ARG(TMimeDataPtr, data));
}

bool PostCall(QObject* receiver, const char* slotName, int value)
{
    return receiver != nullptr && QMetaObject::invokeMethod(receiver, slotName, Qt::QueuedConnection, Q_ARG(int, value));
}

bool PostCall(QObject* receiver, const char* slotName, const QString& text)
{
    return receiver != nullptr
        && QMetaObject::invokeMethod(receiver, slotName, Qt::QueuedConnection, Q_ARG(QString, text));
}

bool PostOpen(QObject* receiver, const QStringList& paths)
{
    return receiver != nullptr
        && QMetaObject::invokeMethod(receiver, "_Open", Qt::QueuedConnection, Q_ARG(QStringList, paths));
}

bool PostCall(QObject* receiver, const char* slotName, const QByteArray& bytes)
{
    return receiver != nullptr
        && QMetaObject::invokeMethod(receiver, slotName, Qt::QueuedConnection, Q_ARG(QByteArray, bytes));
}

bool PostCall(QObject* receiver, const char* slotName, const QVariant& value)
{
    return receiver != nullptr
        && QMetaObject::invokeMethod(receiver, slotName, Qt::QueuedConnection, Q_ARG(QVariant, value));
}
