/*
 * Keeps one process-wide host pointer in a function-local static. initCore records it only when
 * none is held, and otherwise logs and answers false. finiCore clears it unconditionally.
 */
#include "tarvo/support/plenar/bundle_core_provider.h"

#include "tarvo/support/log.h"

namespace Tarvo::Support {

void*& bundle_core_provider::instance() noexcept
{
    static void* sBundleHost = nullptr;
    return sBundleHost;
}

void* bundle_core_provider::getInstance() noexcept
{
    return instance();
}

bool bundle_core_provider::initCore(void* aBundleHost) noexcept
{
    if (instance() != nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_OPERATION");
        return false;
    }
    instance() = aBundleHost;
    return true;
}

void bundle_core_provider::finiCore() noexcept
{
    instance() = nullptr;
}

} // namespace Tarvo::Support
