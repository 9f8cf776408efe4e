// Building face track blobs.
#include "tarvo/support/blob/face/face_track_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/face/face_track_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Face names of the track builder; destroyable_like resolves through blob_builder_like.
constexpr face_entry<face_track_builder> kFaces[] = {
    {"face_track_builder_like", &face_of<face_track_builder, face_track_builder_like>},
    {"like", &face_of<face_track_builder, face_track_builder_like>},
    {"blob_builder_like", &face_of<face_track_builder, blob_builder_like>},
    {"destroyable_like", &face_of<face_track_builder, blob_builder_like>},
};

} // namespace

// Only the header values are taken here; the track itself comes from setupTrack.
face_track_builder::face_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* face_track_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* face_track_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// Replaces all track values at once, so a second call overwrites the first. Only state 0 is
// rejected. The timestamps are not checked against each other, so minTs <= bestTs <= maxTs is not
// enforced. On rejection, mValues keeps what it held before.
int face_track_builder::setupTrack(const std::uint64_t& id, std::uint8_t state, const std::uint64_t& minTs,
                                   const std::uint64_t& maxTs, const std::uint64_t& bestTs, const rect2_i16& bbox)
{
    if (state == 0) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (state)");
        return kS_INVALID_PARAMS;
    }
    mValues = face_track_values{id, state, minTs, maxTs, bestTs, bbox};
    return kS_OK;
}

blob_like* face_track_builder::build()
{
    // mValues is copied rather than moved and is not reset afterwards, so a later build repeats
    // the same track values. On out-of-memory the allocation fails before mRef and mFormat are
    // moved, so the builder is unchanged.
    auto* blob = new (std::nothrow) face_track_blob(mTs, std::move(mRef), std::move(mFormat), mValues);
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // Ref and format are cleared because moved-from strings have unspecified contents.
    mRef.clear();
    mFormat.clear();
    return blob;
}

void face_track_builder::destroy()
{
    // Valid only for builders created with new.
    delete this;
}

} // namespace Tarvo::Support::Internal
