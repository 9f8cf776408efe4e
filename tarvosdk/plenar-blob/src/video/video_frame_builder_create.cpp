// Placeholder until the frame builders land: every request is refused.
#include "tarvo/support/blob/video/video_frame_builder_create.h"

namespace Tarvo::Support::Internal {

blob_builder_like* CreatePlanarVideoFrameBuilder(std::uint64_t, const char*, const char*) noexcept
{
    return nullptr;
}

blob_builder_like* CreatePlanarVideoFrameBuilder2(std::uint64_t, const char*, const char*) noexcept
{
    return nullptr;
}

blob_builder_like* CreatePlanarVideoFrameBuilder3(std::uint64_t, const char*, const char*) noexcept
{
    return nullptr;
}

blob_builder_like* CreateBgrFrameBuilder(std::uint64_t, const char*, const char*) noexcept
{
    return nullptr;
}

} // namespace Tarvo::Support::Internal
