#include "lib.qtx/source/application/value_types.h"

int RegisterDocSessionIdType()
{
    return qMetaTypeId<TDocSessionId>();
}

int RegisterFrameType()
{
    return qRegisterMetaType<frame_t>("frame_t");
}

QList<TValueTypeRegistration>& ValueTypeRegistrations()
{
    static QList<TValueTypeRegistration> registrations;
    return registrations;
}

bool AddValueTypeRegistration(TValueTypeRegistration registration)
{
    ValueTypeRegistrations().append(std::move(registration));
    return true;
}

void RunValueTypeRegistrations()
{
    for (const TValueTypeRegistration& registration : std::as_const(ValueTypeRegistrations()))
        registration();
}
