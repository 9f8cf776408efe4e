// The behaviour behind the exported entry points, shared by every
// deliverable. `_S_bundle_provider` is this library's one bundle holder; its
// destructor runs at unload and deletes a bundle the host never released.
#include "tarvo/support/plenar/bundle_entry_points.h"

#include "tarvo/support/plenar/bundle_provider.h"

#include <memory>

namespace Tarvo::Support {

template class bundle<bundle_core_provider>;

namespace {

bundle_provider<plenar_bundle> _S_bundle_provider;

} // namespace

bool initBundle(void* aBundleHost, unit_registry_builder buildRegistry) noexcept
{
    try {
        unit_registry registry = buildRegistry();
        if (aBundleHost == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aBundleHost)");
            return false;
        }
        if (_S_bundle_provider.get() != nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
            return false;
        }
        _S_bundle_provider.install(std::make_unique<plenar_bundle>(aBundleHost, std::move(registry)));
        return true;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    } catch (...) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", "unknown");
    }
    return false;
}

bundle_like* getBundle() noexcept
{
    plenar_bundle* installed = _S_bundle_provider.get();
    if (installed == nullptr)
        return nullptr;
    return static_cast<bundle_like*>(installed->queryLike("bundle_like"));
}

void finiBundle() noexcept
{
    _S_bundle_provider.take().reset();
}

} // namespace Tarvo::Support
