// Building face descriptor blobs.
#include "tarvo/support/blob/face/face_descriptor_builder.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

// Face names of the descriptor builder; destroyable_like resolves through blob_builder_like.
constexpr face_entry<face_descriptor_builder> kFaces[] = {
    {"face_descriptor_builder_like", &face_of<face_descriptor_builder, face_descriptor_builder_like>},
    {"like", &face_of<face_descriptor_builder, face_descriptor_builder_like>},
    {"blob_builder_like", &face_of<face_descriptor_builder, blob_builder_like>},
    {"destroyable_like", &face_of<face_descriptor_builder, blob_builder_like>},
};

} // namespace

// Resolves `name` against this builder's face table for the object passed in.
const void* face_descriptor_builder::findFace(const face_descriptor_builder* self, const char* name) noexcept
{
    return QueryFaces(self, name, kFaces);
}

int face_descriptor_builder::setupDescriptor(std::uint32_t size)
{
    // Passes __func__, so a resizeBytes failure is logged under setupDescriptor.
    return resizeBytes(__func__, size);
}

std::uint8_t* face_descriptor_builder::allocDescriptor(std::uint32_t* size)
{
    // Returns the writable storage from bytes(), passing the caller's size pointer through.
    return bytes(size);
}

} // namespace Tarvo::Support::Internal
