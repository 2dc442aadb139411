#pragma once

// A deferred call of a slot without arguments, as the application core's
// coalescing lists keep it, and the interface of work handed to the main
// thread through the core.

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QPointer>

struct TPostedCall
{
    QPointer<QObject> target; // null once the object is destroyed
    QByteArray member;        // the slot's plain name

    // The same object (not merely both gone) and the same name, byte for byte.
    friend bool operator==(const TPostedCall& a, const TPostedCall& b)
    {
        return a.target.data() == b.target.data() && a.member == b.member;
    }
};
Q_DECLARE_METATYPE(TPostedCall)

class IAsynchroExecution
{
public:
    virtual ~IAsynchroExecution() = default;
    virtual void execute() = 0;
};
