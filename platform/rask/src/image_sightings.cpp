#include "image_sightings.h"

#include "counted_image.h"
#include "error_text.h"
#include "script_store.h"
#include "vehicle_geometry.h"

#include "rask/rask_control.h"

#include <cmath>
#include <map>
#include <mutex>

namespace rask_internal {

namespace {

struct sighting {
    rask_rect plate;                                      // as the units derive it from the corners
    std::shared_ptr<const vehicle_attributes> attributes; // may be null
};

struct image_record {
    const uint8_t* end = nullptr; // one past the pixel buffer
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t stride = 0;
    std::vector<sighting> sightings;
};

// The plate rectangle the units compute from a plate's corners (truncated
// to whole pixels): left of the left edge, top of the top edge, and so on.
rask_rect PlateRect(const double (&q)[8])
{
    const auto px = [&](int i) { return static_cast<int32_t>(std::trunc(q[i])); };
    return rask_rect{std::min(px(0), px(6)), std::min(px(1), px(3)), std::max(px(2), px(4)), std::max(px(5), px(7))};
}

bool Inside(const rask_rect& inner, const rask_rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Intersection over union of two rectangles with inclusive corners.
double Overlap(const rask_rect& a, const rask_rect& b)
{
    const auto area = [](const rask_rect& r) {
        return (static_cast<double>(r.right) - r.left + 1) * (static_cast<double>(r.bottom) - r.top + 1);
    };
    const double w = static_cast<double>(std::min(a.right, b.right)) - std::max(a.left, b.left) + 1;
    const double h = static_cast<double>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top) + 1;
    if (w <= 0 || h <= 0)
        return 0.0;
    return w * h / (area(a) + area(b) - w * h);
}

class sightings_table {
public:
    void record(counted_image& image, std::vector<sighting>&& sightings)
    {
        const uint8_t* start = image.record.data;
        std::lock_guard<std::mutex> lock(mMutex);
        image_record& r = mImages[start];
        r.end = start + image.capacity;
        r.width = image.record.width;
        r.height = image.record.height;
        r.stride = image.stride;
        r.sightings = std::move(sightings);
        image.hasSightings.store(true, std::memory_order_relaxed);
    }

    int64_t count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int64_t>(mImages.size());
    }

    void forget(const uint8_t* start) noexcept
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mImages.erase(start);
    }

    std::shared_ptr<const vehicle_attributes> find(const plane_view& region)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mImages.upper_bound(region.data);
        if (it == mImages.begin())
            return nullptr;
        --it;
        const image_record& image = it->second;
        if (region.data >= image.end || region.stride != image.stride || image.stride == 0)
            return nullptr;
        const uint64_t offset = static_cast<uint64_t>(region.data - it->first);
        const uint64_t row = offset / image.stride;
        const uint64_t column = offset % image.stride;
        // A region beyond the first plane's rows or columns is not a region
        // of the luma plane the plates were seen in.
        if (column + region.width > image.width || row + region.height > image.height)
            return nullptr;
        const rask_rect placed{static_cast<int32_t>(column), static_cast<int32_t>(row),
                               static_cast<int32_t>(column + region.width - 1),
                               static_cast<int32_t>(row + region.height - 1)};

        const sighting* best = nullptr;
        double bestOverlap = 0.0;
        for (const sighting& s : image.sightings) {
            rask_rect expected{};
            if (!Inside(s.plate, placed) ||
                !VehicleRectInFrame(s.plate, static_cast<int64_t>(image.width), static_cast<int64_t>(image.height),
                                    expected))
                continue;
            const double overlap = Overlap(expected, placed);
            if (best == nullptr || overlap > bestOverlap) {
                best = &s;
                bestOverlap = overlap;
            }
        }
        return best != nullptr ? best->attributes : nullptr;
    }

private:
    std::mutex mMutex;
    std::map<const uint8_t*, image_record> mImages; // by the first pixel; guarded by mMutex
};

sightings_table& Table()
{
    static sightings_table table;
    return table;
}

} // namespace

void RecordSightings(const rask_image& image, const std::vector<plate_detection>& detections)
{
    counted_image* counted = AsCounted(&image);
    if (counted == nullptr)
        return;
    std::vector<sighting> sightings;
    sightings.reserve(detections.size());
    for (const plate_detection& d : detections)
        sightings.push_back({PlateRect(d.quad), d.attributes});
    Table().record(*counted, std::move(sightings));
}

void ForgetSightings(const uint8_t* pixels) noexcept
{
    Table().forget(pixels);
}

std::shared_ptr<const vehicle_attributes> VehicleInRegion(const plane_view& region)
{
    return Table().find(region);
}

} // namespace rask_internal

extern "C" {

RASK_API int64_t RaskControlScriptMarkImage(const rask_image* image, uint64_t ts, obel_error* error)
{
    using namespace rask_internal;
    if (AsCounted(image) == nullptr)
        return SetError(error, kErrInvalidArgument, "not a counted image"), -1;
    try {
        std::vector<plate_detection> plates;
        // Origin 0: `ts` is script time under either clock.
        ScriptPlatesAt(ts, 0, plates);
        RecordSightings(*image, plates);
        return static_cast<int64_t>(plates.size());
    } catch (...) {
        return SetError(error, kErrNoMemory, "out of memory"), -1;
    }
}

RASK_API int64_t RaskControlSightedImages(void)
{
    try {
        return rask_internal::Table().count();
    } catch (...) {
        return -1;
    }
}

} // extern "C"
