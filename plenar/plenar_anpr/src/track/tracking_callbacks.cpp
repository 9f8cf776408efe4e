// The tracking callbacks: recording, merging and re-framing observations in
// the user data of the recogniser's results.
#include "tarvo/support/anpr_unit/track/tracking_callbacks.h"

#include "tarvo/support/anpr_unit/track/observation_weight.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"
#include "tarvo/support/anpr_unit/track/try_merge_tracks.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/log.h"

#include <cmath>
#include <cwchar>
#include <exception>

namespace Tarvo::Support::AnprUnit::Tracking {
namespace {

using text_t = wchar_t[vrp_static::kTextLength];

spec_udata* _T_udata_of(const rask_result_info& r) noexcept
{
    return static_cast<spec_udata*>(r.spec.udata);
}

// The record's text, always terminated: the library fills all 16
// characters, and a reading without terminator must not run on into
// whatever follows it wherever the text is handed out.
void _T_copy_text(const wchar_t* from, text_t& to) noexcept
{
    std::wmemcpy(to, from, vrp_static::kTextLength - 1);
    to[vrp_static::kTextLength - 1] = L'\0';
}

// A corner coordinate truncated toward zero, then cut to 16 bits. Values no
// integer can hold (NaN, infinities) become 0 instead of undefined
// behaviour; the cut keeps the low 16 bits as a plain conversion would.
short _T_coord(double value) noexcept
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<short>(static_cast<int>(std::fmod(std::trunc(value), 65536.0)));
}

vrp_static _T_observation(const rask_result_info& r, const spec_udata& u) noexcept
{
    const rask_plate_info_spec& spec = r.spec;
    vrp_static o{};
    o.ts = u.frame ? u.frame->getTs() : 0;
    o.id = spec.track_id;
    o.template_code = spec.template_code;
    for (int i = 0; i < 4; ++i)
        o.quad.points[i] = {_T_coord(spec.quad[2 * i]), _T_coord(spec.quad[2 * i + 1])};
    o.car_rect = {static_cast<std::int16_t>(spec.vehicle[0]), static_cast<std::int16_t>(spec.vehicle[1]),
                  static_cast<std::int16_t>(spec.vehicle[2]), static_cast<std::int16_t>(spec.vehicle[3])};
    _T_copy_text(spec.text, o.text);
    o.weight = ObservationWeight(spec);
    return o;
}

} // namespace

std::int64_t _T_do_dynamic_init(rask_result_info* r, void*, obel_error*) noexcept
{
    if (r == nullptr)
        return -1;
    spec_udata* u = _T_udata_of(*r);
    if (u == nullptr)
        return 0;
    const bool kept = AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] {
        u->primary.push_back(_T_observation(*r, *u));
        return true;
    });
    if (!kept)
        return -1;
    _T_copy_text(r->spec.text, u->text);
    return 0;
}

std::int64_t _T_do_dynamic_fini(rask_result_info*, void*, obel_error*) noexcept
{
    return 0;
}

std::int64_t _T_do_dynamic_superposition(rask_result_info* a, rask_result_info* b, void*, obel_error*) noexcept
{
    if (a == nullptr || b == nullptr)
        return -1;
    spec_udata* ua = _T_udata_of(*a);
    spec_udata* ub = _T_udata_of(*b);
    if (ua == nullptr)
        return 0;
    text_t text;
    _T_copy_text(a->spec.text, text);
    if (std::wcscmp(text, ua->text) != 0) {
        std::wmemcpy(ua->text, text, vrp_static::kTextLength);
        ua->repeat = 1;
    } else {
        ++ua->repeat;
    }
    // A result merged with its own user data has nothing to move.
    if (ub == nullptr || ub == ua)
        return 0;
    const bool merged = AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] {
        if (!_T_try_merge_tracks(ua->primary, ub->primary, false))
            _T_try_merge_tracks(ua->secondary, ub->primary, true);
        _T_try_merge_tracks(ua->secondary, ub->secondary, true);
        return true;
    });
    return merged ? 0 : -1;
}

std::int64_t _T_do_dynamic_bestframe(rask_result_info* a, rask_result_info* b, void*, obel_error*) noexcept
{
    if (a == nullptr || b == nullptr)
        return -1;
    spec_udata* ua = _T_udata_of(*a);
    spec_udata* ub = _T_udata_of(*b);
    // blob_ptr takes b's frame before it lets a's go, so the same frame on
    // both sides stays alive.
    if (ua != nullptr && ub != nullptr)
        ua->frame = ub->frame;
    a->spec.best_ts = b->spec.best_ts;
    a->spec.best_frame_no = b->spec.best_frame_no;
    return 0;
}

} // namespace Tarvo::Support::AnprUnit::Tracking
