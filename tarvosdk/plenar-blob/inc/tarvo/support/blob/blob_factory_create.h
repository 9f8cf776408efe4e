// Entry points for the blob factory. All nine are the same operation under
// different names: each makes a new factory and returns its destroyable_like
// face (null only when out of memory). The caller asks it for the factory
// interface it needs with queryLike and calls destroy() on the returned
// pointer when done; builders and blobs made meanwhile do not depend on it.
#pragma once

#include "tarvo/like.h"

namespace Tarvo::Support {

destroyable_like* BlobCreateVideoFrameFactory();
destroyable_like* BlobCreateMmrTrackFactory();
destroyable_like* BlobCreateWagaEventFactory();
destroyable_like* BlobCreateSpeedcamTrackFactory();
destroyable_like* BlobCreateFaceSceneFactory();
destroyable_like* BlobCreateFaceTrackFactory();
destroyable_like* BlobCreateWantedTrackactory();
destroyable_like* BlobCreateGpioSceneFactory();
destroyable_like* BlobCreateBufferFactory();

} // namespace Tarvo::Support
