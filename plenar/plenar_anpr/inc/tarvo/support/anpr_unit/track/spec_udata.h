// spec_udata: the plate engine adapter's own record of one plate track,
// carried by the recogniser as the user data of each of its results.
//
// The adapter makes one per frame (create(), one reference) and hands it to
// the recogniser in a rask_ucontext (context()), then drops its reference.
// The recogniser gives every result made from that frame a user data of its
// own through dublicate(), keeps them with retain()/release() for as long as
// it keeps the results, and calls the tracking callbacks, which fill and
// merge the observation lists. The last release() drops the frame reference,
// so a frame lives while any result, kept scene or track still needs it.
//
// Threads: the recogniser calls everything on its owner's thread; only
// `refs` is changed atomically, the lists, `text`, `repeat` and `state` are
// not locked. The three life-cycle functions never throw: they are called
// from the recognition library.
#pragma once

#include "rask/kov.h"
#include "tarvo/blob_like.h"
#include "tarvo/support/anpr_unit/track/vrp_static.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarvo::Support::AnprUnit {

class spec_udata {
public:
    // Room reserved up front in every primary list: typical tracks never
    // reallocate while the recogniser grows them frame by frame.
    static constexpr std::size_t kPrimaryCapacity = 300;

    // A new user data for `frame` (retained; may be null), with one
    // reference for the caller. Throws std::bad_alloc.
    static spec_udata* create(blob_like* frame);

    // The context that hands `udata` and the three functions below to the
    // recogniser with an image.
    static rask_ucontext context(spec_udata* udata) noexcept;

    // Adds one reference to `udata` (a spec_udata); returns the new count,
    // or 0 for null.
    static std::int64_t retain(void* udata, obel_error* error) noexcept;
    // Drops one reference; the last frees the lists, drops the frame and
    // deletes the record. Returns the new count as a signed 16-bit value
    // (0 for null). `flags` is reserved.
    static std::int16_t release(void* udata, std::uint32_t flags, obel_error* error) noexcept;
    // Copies the five fields of `src` into `dst`, then gives `dst` a new
    // user data of its own for the same frame (one reference, empty lists).
    // Returns 0. When memory runs out, `dst` is left without user data
    // (the adapter refuses such results later), the failure is logged and
    // the result is -1.
    static std::int64_t dublicate(const rask_ucontext* src, rask_ucontext* dst, obel_error* error) noexcept;

    spec_udata(const spec_udata&) = delete;
    spec_udata& operator=(const spec_udata&) = delete;

    // The frame the result belongs to; replaced by a better one later.
    blob_ptr frame;
    std::atomic<std::uint16_t> refs{1};
    // Ascending time order; see vrp_track_items.
    std::vector<vrp_static> primary;
    std::vector<vrp_static> secondary;
    // The result's latest text, zero-terminated.
    wchar_t text[vrp_static::kTextLength] = {};
    // How many times in a row the result kept the same text (wraps at 256).
    std::uint8_t repeat = 1;
    // Reporting state of the track, owned by the adapter's result walk.
    std::uint8_t state = 0;

private:
    explicit spec_udata(blob_like* frame);
    // Only the last release() deletes.
    ~spec_udata();
};

namespace Internal {

// User data records alive right now in this copy of the library. Tests check
// it returns to where it started. Relaxed: it orders nothing.
long SpecUdataLiveCount() noexcept;

} // namespace Internal
} // namespace Tarvo::Support::AnprUnit
