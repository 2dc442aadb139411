#include "platform/modules/factory_creator.h"

#include "graphics/graphics_factory.h"

namespace Halvorn::Graphics {

IGraphicsFactory* FactoryCreatorImpl::createFactory(const char8* backEnd)
{
    return createGraphicsFactory(backEnd ? backEnd : "D2D");
}

} // namespace Halvorn::Graphics
