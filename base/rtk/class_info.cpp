#include "base/rtk/class_info.h"

namespace Halvorn::RTK {

IType* ClassInfo::getType()
{
    // Built once: a second declaration would list every field twice.
    if (m_building || m_built)
        return &m_type;
    m_building = true;
    m_type.setId(m_id);
    declare();
    m_type.finalize(prototype());
    m_building = false;
    m_built = true;
    return &m_type;
}

} // namespace Halvorn::RTK
