#pragma once

#include "base/rtk/reflected_type.h"
#include "base/rtk/type_registry.h"

// Registers C with class information `Info` once and returns its built type.
template <typename C, typename Info>
Halvorn::RTK::IType* builtType()
{
    const uint32_t id = Halvorn::RTK::TypeId<C>::get();
    if (Halvorn::RTK::isUnregistered(id))
        Halvorn::RTK::registerClass(id, sizeof(C), new Info);
    return Halvorn::RTK::typeOf(id);
}
