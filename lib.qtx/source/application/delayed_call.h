#pragma once

// Deferring work to a later turn of the event loop: calls of named slots
// through the event queue or after a delay coded in one integer, the
// self-deleting timer behind the delays, self-deleting calls that carry
// arguments, the carrier of the application core's deferred calls, and
// one-argument queued calls. Nothing here coalesces: every request gives
// one post or one timer. Any thread; the slot runs in its receiver's thread,
// a timer in the thread that made it (which must run an event loop).

#include "lib.qtx/source/application/posted_call.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

class QMimeData;

// Delay codes: 0 through the event queue; 1 to 6 a timer of 0, 1, 10, 100,
// 1000, 2000 ms; 1000 and above the code minus 1000 ms; anything else 0 ms.
int DelayCodeMilliseconds(int delayCode);

class TSingleShotTimer : public QObject
{
    Q_OBJECT

public:
    // Lives in the calling thread, as a child of its event dispatcher.
    explicit TSingleShotTimer(int ms);
    ~TSingleShotTimer() override;

    int timerId = 0; // 0 once fired

signals:
    void signalTimeOut();

protected:
    void timerEvent(QTimerEvent* event) override;
};

// A timer whose timeout reaches the receiver's slot (signature in Qt's
// SLOT() form); null without receiver or signature. Precise below 2000 ms,
// coarse from there on.
TSingleShotTimer* MakeSingleShotTimer(int ms, QObject* receiver, const char* slotSignature);

// Calls the receiver's slot (no arguments) later: code 0 through a queued
// invocation (returns null), other codes after a single-shot timer (returns
// it). Null receiver: nothing.
TSingleShotTimer* DelayedCall(QObject* receiver, const char* slotName, int delayCode);

// A self-deleting call of a slot taking "const TAsynchroProcedure&", with
// arguments and the object the call is about.
class TAsynchroProcedure : public QObject
{
    Q_OBJECT

public:
    TAsynchroProcedure(QObject* target, const QByteArray& member, QObject* subject, const QVariantList& arguments);
    ~TAsynchroProcedure() override;

    void schedule(int delayCode);

    QPointer<QObject> target;
    QByteArray member;
    QVariantList arguments;
    QPointer<QObject> subject;
    QPointer<TSingleShotTimer> timer;

public slots:
    void _Exec();
};

// Carries one deferred call of the application core: invokes the core's
// member with the call (delayed codes) or without argument (code 0), or
// purges the core's list when the target is gone; then deletes itself.
class TPostedCallDriver : public QObject
{
    Q_OBJECT

public:
    TPostedCallDriver(QObject* target, const QByteArray& member, const TPostedCall& call);
    ~TPostedCallDriver() override;

    void schedule(int delayCode);

    QPointer<QObject> target;
    QByteArray member;
    TPostedCall call;
    QPointer<TSingleShotTimer> timer;

public slots:
    void _DelayedExec();
    void _DelayedExecAsap();
};

// Shared drag-and-drop data.
using TMimeDataPtr = std::shared_ptr<QMimeData>;
Q_DECLARE_METATYPE(TMimeDataPtr)

// One-argument queued calls; whether the call was posted.
bool PostDropEvent(QObject* receiver, const TMimeDataPtr& data);
bool PostCall(QObject* receiver, const char* slotName, int value);
bool PostCall(QObject* receiver, const char* slotName, const QString& text);
bool PostOpen(QObject* receiver, const QStringList& paths);
bool PostCall(QObject* receiver, const char* slotName, const QByteArray& bytes);
bool PostCall(QObject* receiver, const char* slotName, const QVariant& value);
