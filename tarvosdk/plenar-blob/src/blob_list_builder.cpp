// Collecting the items of a new list.
#include "tarvo/support/blob/blob_list_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/blob_list.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <exception>
#include <new>

namespace Tarvo::Support {
namespace {

constexpr face_entry<blob_list_builder> kBuilderFaces[] = {
    {"blob_list_builder_like", &face_of<blob_list_builder, blob_list_builder_like>},
    {"like", &face_of<blob_list_builder, blob_list_builder_like>},
    {"blob_builder_like", &face_of<blob_list_builder, blob_builder_like>},
    {"destroyable_like", &face_of<blob_list_builder, blob_builder_like>},
};

} // namespace

blob_list_builder::blob_list_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* blob_list_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kBuilderFaces);
}

void* blob_list_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kBuilderFaces);
}

int blob_list_builder::pushBlob(blob_like* blob)
{
    if (blob == nullptr)
        return kS_FAILED;
    // A list's reader could not reach an item past the limit: it would wrap
    // back to the first one. Refuse rather than build such a list.
    if (mItems.size() >= blob_list::kMaxItems) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (list full, %zu items)", mItems.size());
        return kS_FAILED;
    }
    try {
        mItems.emplace_back(blob);
    } catch (const std::bad_alloc&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return kS_FAILED;
    }
    return kS_OK;
}

blob_like* blob_list_builder::build()
{
    auto* list = new (std::nothrow) blob_list(mTs, std::move(mRef), std::move(mFormat), std::move(mItems));
    if (list == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    // Moved-from containers are valid but unspecified; the builder promises
    // to be empty.
    mRef.clear();
    mFormat.clear();
    mItems.clear();
    return list;
}

bool blob_list_builder::reserve(std::size_t count) noexcept
{
    try {
        mItems.reserve(count);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void blob_list_builder::destroy()
{
    delete this;
}

} // namespace Tarvo::Support
