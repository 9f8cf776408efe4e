// Releasing an object of the recognition library through its own release
// operation (see obel_deleter.h).
#include "tarvo/support/anpr_unit/engine/obel_deleter.h"

namespace Tarvo::Support::AnprUnit {

void obel_deleter::operator()(obel_object_s* object) const noexcept
{
    if (object == nullptr)
        return;
    static constexpr obel_opdesc kRelease = OBEL_OPDESC(OBEL_IFACE_OBJECT, OBEL_M_RELEASE);
    obel_binding binding{};
    const obel_opstub* stub = ObelLookupoporstub(object, &kRelease, &binding);
    if (stub == nullptr) {
        // Every object answers the release operation; should the lookup
        // still fail, the runtime's own release keeps the object from
        // leaking.
        ObelRls(object);
        return;
    }
    reinterpret_cast<ObelRelease_fn>(stub->op)(&binding, nullptr, 0);
}

} // namespace Tarvo::Support::AnprUnit
