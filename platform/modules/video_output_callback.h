#pragma once

#include "base/unknown_impl.h"

#include <functional>

namespace Halvorn::Video {

// Told by the video engine when the size of its picture changes.
class IVideoOutputCallback : public FUnknown
{
public:
    virtual void outputChanged(int32 first, int32 second) = 0;

    static constexpr FUID iid {0xBCC99D64, 0xC67242CF, 0x8321919B, 0x3D0DC26D};

protected:
    ~IVideoOutputCallback() = default;
};

} // namespace Halvorn::Video

namespace Halvorn::VideoClient {

// Passes the engine's notices on to a function of the video view; an empty
// function ignores them.
class VideoOutputCallback final : public FUnknownImpl::Implements<Video::IVideoOutputCallback>
{
public:
    using Function = std::function<void(int32 first, int32 second)>;

    explicit VideoOutputCallback(Function onChange) : onChange(std::move(onChange)) {}

    void outputChanged(int32 first, int32 second) override
    {
        if (onChange)
            onChange(first, second);
    }

private:
    Function onChange;
};

} // namespace Halvorn::VideoClient
