// The seat-belt track reader.
#include "blob/vsr_track_reader.h"

#include "blob/vsr_seat_enumerator.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support {
namespace {

// The typed names give the vsr_track_reader_like face, and the reader names give blob_reader_like.
// A destroy through either face therefore reaches the empty destroy().
constexpr face_entry<vsr_track_reader> kFaces[] = {
    {"vsr_track_reader_like", &face_of<vsr_track_reader, vsr_track_reader_like>},
    {"like", &face_of<vsr_track_reader, vsr_track_reader_like>},
    {"blob_reader_like", &face_of<vsr_track_reader, blob_reader_like>},
    {"destroyable_like", &face_of<vsr_track_reader, blob_reader_like>},
};

} // namespace

const void* vsr_track_reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* vsr_track_reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

vsr_seat_enumerator_like* vsr_track_reader::getSeats() const
{
    // Each call allocates a separate enumerator over the blob's seat vector and returns null when
    // allocation fails. The enumerator reads that vector, not a copy.
    return new (std::nothrow) vsr_seat_enumerator(mSeats);
}

std::size_t vsr_track_reader::getSeatCount() const
{
    // The count comes from the same vector that the enumerators walk.
    return mSeats.size();
}

} // namespace Tarvo::Support
