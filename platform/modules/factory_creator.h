#pragma once

#include "base/unknown_impl.h"

namespace Halvorn::Graphics {

class IGraphicsFactory;

// Lets a component make drawing factories of its own.
class IFactoryCreator : public FUnknown
{
public:
    // A new factory for the back-end name ("D2D" when null) with one reference
    // for the caller; null for a name the graphics library does not know.
    virtual IGraphicsFactory* createFactory(const char8* backEnd) = 0;

    static constexpr FUID iid {0x47B965C8, 0xEAFB4858, 0xA4509513, 0x60D59061};

protected:
    ~IFactoryCreator() = default;
};

class FactoryCreatorImpl final : public FUnknownImpl::Implements<IFactoryCreator>
{
public:
    IGraphicsFactory* createFactory(const char8* backEnd) override;
};

} // namespace Halvorn::Graphics
