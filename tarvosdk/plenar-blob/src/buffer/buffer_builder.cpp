// Building byte buffer blobs.
#include "tarvo/support/blob/buffer/buffer_builder.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/buffer/buffer_blob.h"
#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

constexpr face_entry<buffer_builder> kFaces[] = {
    {"buffer_builder_like", &face_of<buffer_builder, buffer_builder_like>},
    {"like", &face_of<buffer_builder, buffer_builder_like>},
    {"blob_builder_like", &face_of<buffer_builder, blob_builder_like>},
    {"destroyable_like", &face_of<buffer_builder, blob_builder_like>},
};

} // namespace

buffer_builder::buffer_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
    : mTs(ts)
    , mRef(std::move(ref))
    , mFormat(std::move(format))
{
}

const void* buffer_builder::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* buffer_builder::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

int buffer_builder::setupBuffer(std::uint32_t size)
{
    try {
        mBytes.resize(size);
    } catch (const std::exception&) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory, size:%u)", static_cast<unsigned>(size));
        return kS_FAILED;
    }
    return kS_OK;
}

std::uint8_t* buffer_builder::allocBuffer(std::uint32_t* size)
{
    if (size != nullptr)
        *size = static_cast<std::uint32_t>(mBytes.size());
    return mBytes.empty() ? nullptr : mBytes.data();
}

blob_like* buffer_builder::build()
{
    auto* blob = new (std::nothrow) buffer_blob(mTs, std::move(mRef), std::move(mFormat), std::move(mBytes));
    if (blob == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_FAILED (out of memory)");
        return nullptr;
    }
    mRef.clear();
    mFormat.clear();
    mBytes.clear();
    return blob;
}

void buffer_builder::destroy()
{
    delete this;
}

} // namespace Tarvo::Support::Internal
