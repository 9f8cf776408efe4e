// The nine entry points of the blob factory.
#include "tarvo/support/blob/blob_factory_create.h"

#include "tarvo/support/blob/blob_factory.h"
#include "tarvo/support/log.h"

#include <new>

namespace Tarvo::Support {
namespace {

// Allocates one blob_factory and hands it back through its destroyable_like face. Every entry
// point below goes through here, so each call yields a separate factory of the same type. On
// allocation failure it logs under the caller's name and returns null, which leaves the caller as
// the only owner of any non-null result.
destroyable_like* _T_create_factory(const char* function)
{
    // The nothrow form turns out-of-memory into a null check, so no exception leaves these entry
    // points.
    auto* factory = new (std::nothrow) Internal::blob_factory();
    if (factory == nullptr) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    return static_cast<destroyable_like*>(factory);
}

} // namespace

// Each entry point passes __func__, so a failed allocation is logged under that entry point's own
// name, for example BlobCreateBufferFactory.
destroyable_like* BlobCreateVideoFrameFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateMmrTrackFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateWagaEventFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateSpeedcamTrackFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateFaceSceneFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateFaceTrackFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateWantedTrackactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateGpioSceneFactory() { return _T_create_factory(__func__); }
destroyable_like* BlobCreateBufferFactory() { return _T_create_factory(__func__); }

} // namespace Tarvo::Support
