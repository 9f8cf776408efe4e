// User data of the recogniser's results: creation, counting and the copy the
// recogniser asks for per result.
#include "tarvo/support/anpr_unit/track/spec_udata.h"

#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/log.h"

#include <exception>
#include <new>

namespace Tarvo::Support::AnprUnit {
namespace {

std::atomic<long> gLiveUdata{0};

spec_udata* _T_udata(void* udata) noexcept
{
    return static_cast<spec_udata*>(udata);
}

} // namespace

spec_udata::spec_udata(blob_like* frame)
    : frame(frame)
{
    primary.reserve(kPrimaryCapacity);
    gLiveUdata.fetch_add(1, std::memory_order_relaxed);
}

spec_udata::~spec_udata()
{
    gLiveUdata.fetch_sub(1, std::memory_order_relaxed);
}

spec_udata* spec_udata::create(blob_like* frame)
{
    return new spec_udata(frame);
}

rask_ucontext spec_udata::context(spec_udata* udata) noexcept
{
    return rask_ucontext{&spec_udata::dublicate, &spec_udata::retain, &spec_udata::release, nullptr, udata};
}

// A new reference is made from one the caller holds, so the record cannot
// die meanwhile: relaxed is enough.
std::int64_t spec_udata::retain(void* udata, obel_error*) noexcept
{
    if (udata == nullptr)
        return 0;
    return static_cast<std::uint16_t>(_T_udata(udata)->refs.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Every holder's use of the record must happen before the delete: each
// decrement is a release, and the one that reaches zero is followed by an
// acquire load, which synchronizes with every earlier releasing holder.
std::int16_t spec_udata::release(void* udata, std::uint32_t, obel_error*) noexcept
{
    if (udata == nullptr)
        return 0;
    spec_udata* self = _T_udata(udata);
    const auto now = static_cast<std::uint16_t>(self->refs.fetch_sub(1, std::memory_order_release) - 1);
    if (now == 0) {
        (void)self->refs.load(std::memory_order_acquire);
        delete self;
    }
    return static_cast<std::int16_t>(now);
}

std::int64_t spec_udata::dublicate(const rask_ucontext* src, rask_ucontext* dst, obel_error*) noexcept
{
    if (src == nullptr || dst == nullptr)
        return -1;
    *dst = *src;
    if (src->udata == nullptr)
        return 0;
    // The copy of the fields names the source's user data without owning a
    // reference to it; it must never be left there.
    dst->udata = nullptr;
    dst->udata = AtInterfaceBoundary(TARVO_LOG_SITE, static_cast<spec_udata*>(nullptr),
                                     [&] { return create(_T_udata(src->udata)->frame.get()); });
    return dst->udata != nullptr ? 0 : -1;
}

namespace Internal {

long SpecUdataLiveCount() noexcept
{
    return gLiveUdata.load(std::memory_order_relaxed);
}

} // namespace Internal
} // namespace Tarvo::Support::AnprUnit
