// Building speed-camera track blobs.
#include "tarvo/support/blob/speedcam/speedcam_track_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/speedcam/speedcam_track_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Names the builder answers. "like" gives the speed-camera builder face, and "destroyable_like"
// gives the blob_builder_like face.
constexpr face_entry<speedcam_track_builder> kFaces[] = {
    {"speedcam_track_builder_like", &face_of<speedcam_track_builder, speedcam_track_builder_like>},
    {"like", &face_of<speedcam_track_builder, speedcam_track_builder_like>},
    {"blob_builder_like", &face_of<speedcam_track_builder, blob_builder_like>},
    {"destroyable_like", &face_of<speedcam_track_builder, blob_builder_like>},
};

} // namespace

speedcam_track_builder::speedcam_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* speedcam_track_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* speedcam_track_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// Nothing is checked and the call always succeeds. A second call overwrites the speed, and build
// uses the value stored last.
int speedcam_track_builder::setup(double speed)
{
    mSpeed = speed;
    return kS_OK;
}

blob_like* speedcam_track_builder::build()
{
    // With std::nothrow a failed allocation yields null instead of throwing. The constructor then
    // never runs, so mRef and mFormat keep their contents.
    auto* blob = new (std::nothrow) speedcam_track_blob(mTs, std::move(mRef), std::move(mFormat), mSpeed);
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // Moved-from strings have unspecified contents, so they are emptied here. mTs and mSpeed are
    // not reset, so a second build gives a blob with the same timestamp and speed but an empty ref
    // and format.
    mRef.clear();
    mFormat.clear();
    return blob;
}

void speedcam_track_builder::destroy()
{
    // The builder must have been created with new, and the caller must not use it after this call.
    delete this;
}

} // namespace Tarvo::Support::Internal
