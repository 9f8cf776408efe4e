// RaskCLAHE: contrast-limited adaptive histogram equalisation of a region
// of a plane, done by OpenCV's CLAHE (imgproc).
//
// The arrays are views into the caller's memory (rask/array.h); each is
// wrapped as a cv::Mat over that memory with its row step, so nothing is
// copied for the usual in-place call (the seat-belt detector equalises the
// vehicle region inside the frame). OpenCV reads every source pixel into
// its tile histograms before it writes, and then writes each pixel from the
// source pixel at the same place, so src and dst may be the same view. A
// destination that overlaps the source any other way would read pixels
// already written; the source is copied aside first then.
//
// A destination elsewhere than the source becomes a copy of the source
// region for the scripted recognisers (image_sightings.h): a unit that
// equalises a frame's region into its own buffer still reads the vehicle.
//
// Every argument is checked before OpenCV is called, and nothing OpenCV
// throws crosses the C interface. Keeps no state of its own; any thread.
//
// Fault point: "RaskCLAHE".
#include "array_check.h"
#include "error_text.h"
#include "fault_points.h"
#include "image_sightings.h"

#include "rask/sbr.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>
#include <exception>

namespace {

using namespace rask_internal;

constexpr char kClaheName[] = "RaskCLAHE";
// The tile histograms take 256 bytes a tile; larger grids than any
// configuration gives would only cost memory.
constexpr uint32_t kGridMax = 255;

cv::Mat Wrap(const plane_view& p)
{
    return cv::Mat(static_cast<int>(p.height), static_cast<int>(p.width), CV_8UC1, p.data, p.stride);
}

// One past the last byte a plane reaches.
const uint8_t* End(const plane_view& p)
{
    return p.data + (static_cast<size_t>(p.height) - 1) * p.stride + p.width;
}

bool Overlap(const plane_view& a, const plane_view& b)
{
    return a.data < End(b) && b.data < End(a);
}

int64_t Equalise(const rask_Array_t* src, rask_Array_t* dst, const double* clipLimit, const rask_clahe_grid* grid,
                 obel_error* error)
{
    if (clipLimit == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null clip limit", kClaheName);
    if (grid == nullptr)
        return SetError(error, kErrInvalidArgument, "%s: null grid", kClaheName);
    plane_view in;
    if (const char* why = ReadPlane(src, in))
        return SetError(error, kErrInvalidArgument, "%s: source: %s", kClaheName, why);
    plane_view out;
    if (const char* why = ReadPlane(dst, out))
        return SetError(error, kErrInvalidArgument, "%s: destination: %s", kClaheName, why);
    if (in.width != out.width || in.height != out.height)
        return SetError(error, kErrRefused, "%s: destination of %ux%u does not match the source of %ux%u", kClaheName,
                        out.width, out.height, in.width, in.height);
    if (!(*clipLimit > 0.0) || !std::isfinite(*clipLimit))
        return SetError(error, kErrRefused, "%s: clip limit %g is not a positive number", kClaheName, *clipLimit);
    if (grid->grid_w == 0 || grid->grid_h == 0 || grid->grid_w > kGridMax || grid->grid_h > kGridMax)
        return SetError(error, kErrRefused, "%s: grid %ux%u: each count must be 1..%u", kClaheName, grid->grid_w,
                        grid->grid_h, kGridMax);
    if (in.width < grid->grid_w || in.height < grid->grid_h)
        return SetError(error, kErrRefused, "%s: region of %ux%u is smaller than the grid %ux%u", kClaheName,
                        in.width, in.height, grid->grid_w, grid->grid_h);
    if (in.width > INT_MAX || in.height > INT_MAX || in.stride > static_cast<size_t>(INT_MAX))
        return SetError(error, kErrRefused, "%s: region of %ux%u is too large", kClaheName, in.width, in.height);
    if (ShouldFail(kClaheName))
        return SetError(error, kErrInjected, "%s: refused (injected fault)", kClaheName);

    const bool inPlace = in.data == out.data && in.stride == out.stride;
    cv::Mat source = Wrap(in);
    if (!inPlace && Overlap(in, out))
        source = source.clone();
    cv::Mat target = Wrap(out);
    const cv::Ptr<cv::CLAHE> clahe =
        cv::createCLAHE(*clipLimit, cv::Size(static_cast<int>(grid->grid_w), static_cast<int>(grid->grid_h)));
    clahe->apply(source, target);
    // apply() reallocates a target it finds unfit; the wrapped memory must
    // have been written instead.
    if (target.data != out.data)
        return SetError(error, kErrState, "%s: OpenCV did not write the destination", kClaheName);
    NoteDerivedPlane(in, out);
    return 0;
}

} // namespace

extern "C" {

RASK_API int64_t RaskCLAHE(void* context, const rask_Array_t* src, rask_Array_t* dst, const double* clip_limit,
                           const rask_clahe_grid* grid, obel_error* error)
{
    if (context != nullptr)
        return SetError(error, kErrInvalidArgument, "%s: reserved context must be 0", kClaheName);
    try {
        return Equalise(src, dst, clip_limit, grid, error);
    } catch (const cv::Exception& e) {
        return SetError(error, kErrState, "%s: OpenCV: %s", kClaheName, e.what());
    } catch (const std::exception& e) {
        return SetError(error, kErrNoMemory, "%s: %s", kClaheName, e.what());
    } catch (...) {
        return SetError(error, kErrState, "%s: failed", kClaheName);
    }
}

} // extern "C"
