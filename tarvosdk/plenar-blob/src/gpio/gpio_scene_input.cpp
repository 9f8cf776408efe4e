// A GPIO scene input's names.
#include "tarvo/support/blob/gpio/gpio_scene_input.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

// Only two names: an input answers to its own face and "like", but not to destroyable_like.
constexpr face_entry<gpio_scene_input> kFaces[] = {
    {"gpio_scene_input_like", &face_of<gpio_scene_input, gpio_scene_input_like>},
    {"like", &face_of<gpio_scene_input, gpio_scene_input_like>},
};

} // namespace

// Resolves `name` against the input's two-entry table.
const void* gpio_scene_input::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* gpio_scene_input::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

} // namespace Tarvo::Support::Internal
