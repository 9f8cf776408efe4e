// Building byte buffer blobs.
#include "tarvo/support/blob/buffer/buffer_builder.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

// Face names of the buffer builder; destroyable_like resolves through the blob_builder_like face.
constexpr face_entry<buffer_builder> kFaces[] = {
    {"buffer_builder_like", &face_of<buffer_builder, buffer_builder_like>},
    {"like", &face_of<buffer_builder, buffer_builder_like>},
    {"blob_builder_like", &face_of<buffer_builder, blob_builder_like>},
    {"destroyable_like", &face_of<buffer_builder, blob_builder_like>},
};

} // namespace

// Looks `name` up in the buffer builder's table for the given builder object.
const void* buffer_builder::findFace(const buffer_builder* self, const char* name) noexcept
{
    return QueryFaces(self, name, kFaces);
}

// Passes its own name to resizeBytes, so a failure is logged as setupBuffer.
int buffer_builder::setupBuffer(std::uint32_t size)
{
    return resizeBytes(__func__, size);
}

// Hands back the writable byte storage from bytes(), passing the caller's size pointer through
// unchanged.
std::uint8_t* buffer_builder::allocBuffer(std::uint32_t* size)
{
    return bytes(size);
}

} // namespace Tarvo::Support::Internal
