#pragma once

#include "base/unknown_impl.h"

#include <string>

// The drawing factory of the graphics library. Every back-end name of the
// program ("DComp", "D2D", "GDI+", "GDI") is served on this platform by the one
// Qt back-end; the factory remembers which name it was made for.
namespace Halvorn::Graphics {

// The id under which components ask the host for the application's factory; a
// query with it answers the IGraphicsFactory view.
inline constexpr FUID kGraphicsFactoryBaseId {0x8F42CCBF, 0x88AC43E5, 0xA075D378, 0x6D8ED9F9};

// Main interface of a drawing factory.
class IGraphicsFactory : public FUnknown
{
public:
    static constexpr FUID iid {0x08944F1B, 0x8BB949CF, 0x8C067F74, 0x79CBB6A7};

protected:
    ~IGraphicsFactory() = default;
};

// What "default" stands for.
inline constexpr const char8* kDefaultBackEnd = "DComp";

// A new factory for the back-end name (whole, case-sensitive; "default" is
// kDefaultBackEnd) with one reference for the caller; null for a null or
// unknown name.
IGraphicsFactory* createGraphicsFactory(const char8* backEnd);

class GraphicsFactory final : public FUnknownImpl::Implements<IGraphicsFactory>
{
public:
    explicit GraphicsFactory(std::string backEnd);

    tresult queryInterface(const TUID iid, void** obj) override;

    // The name it was made for, after "default" was resolved.
    const std::string& backEnd() const { return backEndName; }

private:
    std::string backEndName;
};

} // namespace Halvorn::Graphics
