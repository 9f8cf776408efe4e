// A recognition mask's raster and its live count (see mask.h).
#include "mask.h"

#include <atomic>
#include <utility>

namespace Tarvo::Support::AnprUnit {
namespace {

// Only a tally for leak checks: nothing is ordered by it, so relaxed.
std::atomic<std::size_t> gLiveMasks{0};

} // namespace

mask::mask(const Tarvo::rect2_i16& include_rect, cv::Mat raster)
    : include_rect(include_rect)
    , raster(std::move(raster))
{
    gLiveMasks.fetch_add(1, std::memory_order_relaxed);
}

mask::~mask()
{
    gLiveMasks.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t mask::liveCount() noexcept
{
    return gLiveMasks.load(std::memory_order_relaxed);
}

const Tarvo::rect2_i16* mask::getIncBbox() const
{
    return &include_rect;
}

bool mask::getImage(rask_image* out) const
{
    if (raster.empty())
        return false;
    out->flags = 0;
    out->width = static_cast<std::uint64_t>(raster.cols);
    out->height = static_cast<std::uint64_t>(raster.rows);
    out->depth = 8;
    // The library only reads through a caller's record, so handing out the
    // pixels of a const mask is safe.
    out->data = raster.data;
    return true;
}

} // namespace Tarvo::Support::AnprUnit
