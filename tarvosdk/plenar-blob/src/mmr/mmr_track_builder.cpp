// Building make/model track blobs.
#include "tarvo/support/blob/mmr/mmr_track_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/mmr/mmr_track_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Face names of the make/model builder; destroyable_like resolves through blob_builder_like.
constexpr face_entry<mmr_track_builder> kFaces[] = {
    {"mmr_track_builder_like", &face_of<mmr_track_builder, mmr_track_builder_like>},
    {"like", &face_of<mmr_track_builder, mmr_track_builder_like>},
    {"blob_builder_like", &face_of<mmr_track_builder, blob_builder_like>},
    {"destroyable_like", &face_of<mmr_track_builder, blob_builder_like>},
};

} // namespace

// Only the header values are taken here; the make, model and class come from setup.
mmr_track_builder::mmr_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* mmr_track_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* mmr_track_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

// At least one of the three names must be non-null. Any null name is stored as an empty string, so
// setup("A", nullptr, nullptr, ...) gives model "" and class "". Confidences are accepted without
// range checks. A second call replaces all six values.
int mmr_track_builder::setup(const char* make, const char* model, const char* vehicleClass,
                             float makeConfidence, float modelConfidence, float classConfidence)
{
    // The call fails only when all three names are null; any other combination passes.
    if (make == nullptr && model == nullptr && vehicleClass == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (make, model, class)");
        return kS_INVALID_PARAMS;
    }
    try {
        // Copy first, so a failed copy leaves the builder as it was.
        std::string newMake(make != nullptr ? make : "");
        std::string newModel(model != nullptr ? model : "");
        std::string newClass(vehicleClass != nullptr ? vehicleClass : "");
        // std::string swap does not throw, so once all three copies exist the commit cannot fail
        // halfway.
        mMake.swap(newMake);
        mModel.swap(newModel);
        mClass.swap(newClass);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    // The confidences are set only after the strings succeed, so a failed call changes nothing.
    mMakeConfidence = makeConfidence;
    mModelConfidence = modelConfidence;
    mClassConfidence = classConfidence;
    return kS_OK;
}

blob_like* mmr_track_builder::build()
{
    // The allocation happens before the arguments are moved, so on out-of-memory the builder keeps
    // every value.
    auto* blob = new (std::nothrow) mmr_track_blob(
        mTs, std::move(mRef), std::move(mFormat),
        mmr_track_values{std::move(mMake), std::move(mModel), std::move(mClass),
                         mMakeConfidence, mModelConfidence, mClassConfidence});
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // The strings are cleared because moved-from strings have unspecified contents. The
    // confidences and mTs are left as they are, so a later build without setup reuses them with
    // empty names.
    mRef.clear();
    mFormat.clear();
    mMake.clear();
    mModel.clear();
    mClass.clear();
    return blob;
}

void mmr_track_builder::destroy()
{
    // Valid only for builders created with new.
    delete this;
}

} // namespace Tarvo::Support::Internal
