// Building wanted track blobs.
#include "tarvo/support/blob/wanted/wanted_track_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/wanted/wanted_match_enumerator.h"
#include "tarvo/support/blob/wanted/wanted_track_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

// Like the match, the builder answers "like" with its typed face. "destroyable_like" maps to the
// blob_builder_like face, the same one that "blob_builder_like" gives.
constexpr face_entry<wanted_track_builder> kFaces[] = {
    {"wanted_track_builder_like", &face_of<wanted_track_builder, wanted_track_builder_like>},
    {"like", &face_of<wanted_track_builder, wanted_track_builder_like>},
    {"blob_builder_like", &face_of<wanted_track_builder, blob_builder_like>},
    {"destroyable_like", &face_of<wanted_track_builder, blob_builder_like>},
};

} // namespace

wanted_track_builder::wanted_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* wanted_track_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* wanted_track_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

int wanted_track_builder::setup(const wchar_t* listName)
{
    // The null check comes first because assigning from a null wchar_t pointer is undefined.
    if (listName == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aListName)");
        return kS_INVALID_PARAMS;
    }
    // assign can throw std::bad_alloc. It is turned into a status code so no exception crosses the
    // builder interface.
    try {
        mListName.assign(listName);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

int wanted_track_builder::putWantedMatch(const wchar_t* text, std::uint8_t dist)
{
    if (text == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aText)");
        return kS_INVALID_PARAMS;
    }
    // The cap is the enumerator's kCapacity, so a built blob never holds more matches than
    // wanted_match_enumerator can hold. A push at the cap fails and logs the current count.
    if (mMatches.size() >= wanted_match_enumerator::kCapacity) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (match set full, %zu matches)", mMatches.size());
        return kS_FAILED;
    }
    try {
        mMatches.emplace_back(std::wstring(text), dist);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

blob_like* wanted_track_builder::build()
{
    // With nothrow new, allocation happens before the constructor arguments are moved. If
    // allocation fails, the builder still has its texts and matches, and build can be retried.
    auto* blob = new (std::nothrow)
        wanted_track_blob(mTs, std::move(mRef), std::move(mFormat), std::move(mListName), std::move(mMatches));
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // Moved-from strings and vectors are valid but not guaranteed empty. Clearing them means a
    // second build yields empty texts and no matches. mTs keeps its value.
    mRef.clear();
    mFormat.clear();
    mListName.clear();
    mMatches.clear();
    return blob;
}

// The builder deletes itself, so the caller must not use it afterwards. Blobs it already built are
// separate objects and are not affected.
void wanted_track_builder::destroy()
{
    delete this;
}

} // namespace Tarvo::Support::Internal
