// A seat's names.
#include "blob/vsr_seat.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support {
namespace {

// Both names map to the same vsr_seat_like face.
constexpr face_entry<vsr_seat> kFaces[] = {
    {"vsr_seat_like", &face_of<vsr_seat, vsr_seat_like>},
    {"like", &face_of<vsr_seat, vsr_seat_like>},
};

} // namespace

const void* vsr_seat::queryConstLike(const char* name) const
{
    // The const and mutable queries share this one table.
    return QueryFaces(this, name, kFaces);
}

void* vsr_seat::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

} // namespace Tarvo::Support
