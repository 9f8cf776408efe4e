#include "image_sightings.h"

#include "counted_image.h"
#include "error_text.h"
#include "script_store.h"
#include "vehicle_geometry.h"

#include "rask/rask_control.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>

namespace rask_internal {

namespace {

struct sighting {
    rask_rect plate;                                      // as the units derive it from the corners
    std::shared_ptr<const vehicle_attributes> attributes; // may be null
};

// What one recording of an image saw. Shared by the image's record and the
// ranges derived from it, so a copy keeps what the image showed when it was
// taken even after the image is processed again.
struct sighted_frame {
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<sighting> sightings;
};

struct image_record {
    const uint8_t* end = nullptr; // one past the pixel buffer
    uint64_t stride = 0;
    std::shared_ptr<const sighted_frame> frame;
};

// Memory outside the images holding a copy of a region of a recorded image,
// pixel for pixel: its first pixel shows the image's pixel (left, top).
struct derived_record {
    const uint8_t* end = nullptr; // one past the last byte of the copy
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t stride = 0;
    const uint8_t* image = nullptr; // the source image's first pixel, its key below
    uint64_t left = 0;
    uint64_t top = 0;
    std::shared_ptr<const sighted_frame> frame;
};

// Where a region lies in a recorded frame, in that frame's pixels.
struct placement {
    const uint8_t* image = nullptr;
    rask_rect rect{};
    std::shared_ptr<const sighted_frame> frame;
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

// One past the last byte a plane reaches.
const uint8_t* End(const plane_view& p)
{
    return p.data + (static_cast<size_t>(p.height) - 1) * p.stride + p.width;
}

// Row and column of `region` in a plane of `width` x `height` whose first
// pixel is `start`, rows `stride` apart; false when the region steps over
// rows differently or reaches beyond the plane's rows or columns (the
// padding of a row, another plane).
bool PlaceIn(const uint8_t* start, uint64_t width, uint64_t height, uint64_t stride, const plane_view& region,
             uint64_t& column, uint64_t& row)
{
    if (region.data < start || region.stride != stride || stride == 0)
        return false;
    const auto offset = static_cast<uint64_t>(region.data - start);
    row = offset / stride;
    column = offset % stride;
    return column + region.width <= width && row + region.height <= height;
}

// The vehicle whose plate lies wholly inside `placed` and whose vehicle
// rectangle overlaps it most.
std::shared_ptr<const vehicle_attributes> VehicleIn(const sighted_frame& frame, const rask_rect& placed)
{
    const sighting* best = nullptr;
    double bestOverlap = 0.0;
    for (const sighting& s : frame.sightings) {
        rask_rect expected{};
        if (!Inside(s.plate, placed) ||
            !VehicleRectInFrame(s.plate, static_cast<int64_t>(frame.width), static_cast<int64_t>(frame.height),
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

class sightings_table {
public:
    void record(counted_image& image, std::shared_ptr<const sighted_frame> frame)
    {
        const uint8_t* start = image.record.data;
        std::lock_guard<std::mutex> lock(mMutex);
        image_record& r = mImages[start];
        r.end = start + image.capacity;
        r.stride = image.stride;
        r.frame = std::move(frame);
        // Memory noted as a copy before it became this image shows the image.
        endDerived(start, r.end);
        image.hasSightings.store(true, std::memory_order_relaxed);
    }

    int64_t count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int64_t>(mImages.size());
    }

    int64_t derivedCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return static_cast<int64_t>(mDerived.size());
    }

    void forget(const uint8_t* start) noexcept
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mImages.erase(start);
        for (auto it = mDerived.begin(); it != mDerived.end();)
            it = it->second.image == start ? mDerived.erase(it) : std::next(it);
    }

    void note(const plane_view& source, const plane_view& destination) noexcept
    {
        if (source.data == destination.data && source.stride == destination.stride)
            return; // in place: the region is still where it was
        const uint8_t* end = End(destination);
        std::lock_guard<std::mutex> lock(mMutex);
        placement from;
        const bool placed = place(source, from);
        endDerived(destination.data, end);
        if (!placed || overlapsImage(destination.data, end))
            return;
        const derived_record copy{end,
                                  destination.width,
                                  destination.height,
                                  destination.stride,
                                  from.image,
                                  static_cast<uint64_t>(from.rect.left),
                                  static_cast<uint64_t>(from.rect.top),
                                  std::move(from.frame)};
        try {
            mDerived.emplace(destination.data, copy);
        } catch (...) {
            // Without memory for the note the copy shows no vehicle, which is
            // never a wrong one; the pixels are already written.
        }
    }

    std::shared_ptr<const vehicle_attributes> find(const plane_view& region)
    {
        placement at;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!place(region, at))
                return nullptr;
        }
        // The frame is shared and never changed once recorded.
        return VehicleIn(*at.frame, at.rect);
    }

private:
    // Where `region` lies in a recorded frame: in an image, or in a copy of
    // a region of one. mMutex held.
    bool place(const plane_view& region, placement& out) const
    {
        uint64_t column = 0;
        uint64_t row = 0;
        uint64_t left = 0;
        uint64_t top = 0;
        if (auto image = containing(mImages, region.data);
            image != nullptr &&
            PlaceIn(image->first, image->second.frame->width, image->second.frame->height, image->second.stride,
                    region, column, row)) {
            out.image = image->first;
            out.frame = image->second.frame;
        } else if (auto copy = containing(mDerived, region.data);
                   copy != nullptr && PlaceIn(copy->first, copy->second.width, copy->second.height,
                                              copy->second.stride, region, column, row)) {
            out.image = copy->second.image;
            out.frame = copy->second.frame;
            left = copy->second.left;
            top = copy->second.top;
        } else {
            return false;
        }
        out.rect = rask_rect{static_cast<int32_t>(left + column), static_cast<int32_t>(top + row),
                             static_cast<int32_t>(left + column + region.width - 1),
                             static_cast<int32_t>(top + row + region.height - 1)};
        return true;
    }

    // The entry whose range holds `p`; ranges of one table never overlap,
    // so only the last one starting at or before `p` can.
    template <typename Map>
    static const typename Map::value_type* containing(const Map& map, const uint8_t* p)
    {
        auto it = map.upper_bound(p);
        if (it == map.begin())
            return nullptr;
        --it;
        return p < it->second.end ? &*it : nullptr;
    }

    bool overlapsImage(const uint8_t* begin, const uint8_t* end) const
    {
        auto it = mImages.lower_bound(end);
        if (it == mImages.begin())
            return false;
        --it;
        return it->second.end > begin;
    }

    // Ends every derived range that shares a byte with [begin, end).
    void endDerived(const uint8_t* begin, const uint8_t* end) noexcept
    {
        auto it = mDerived.lower_bound(begin);
        if (it != mDerived.begin() && std::prev(it)->second.end > begin)
            --it;
        while (it != mDerived.end() && it->first < end)
            it = mDerived.erase(it);
    }

    std::mutex mMutex;
    std::map<const uint8_t*, image_record> mImages;    // by the first pixel; guarded by mMutex
    std::map<const uint8_t*, derived_record> mDerived; // by the first byte; never overlapping; guarded by mMutex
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
    auto frame = std::make_shared<sighted_frame>();
    frame->width = counted->record.width;
    frame->height = counted->record.height;
    frame->sightings.reserve(detections.size());
    for (const plate_detection& d : detections)
        frame->sightings.push_back({PlateRect(d.quad), d.attributes});
    Table().record(*counted, std::move(frame));
}

void ForgetSightings(const uint8_t* pixels) noexcept
{
    Table().forget(pixels);
}

void NoteDerivedPlane(const plane_view& source, const plane_view& destination) noexcept
{
    Table().note(source, destination);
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

RASK_API int64_t RaskControlDerivedPlanes(void)
{
    try {
        return rask_internal::Table().derivedCount();
    } catch (...) {
        return -1;
    }
}

} // extern "C"
