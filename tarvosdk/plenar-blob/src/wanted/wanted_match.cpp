// A wanted match's names.
#include "tarvo/support/blob/wanted/wanted_match.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

// Both "wanted_match_like" and the generic "like" map to the same wanted_match_like face, so the
// two names return one pointer.
constexpr face_entry<wanted_match> kFaces[] = {
    {"wanted_match_like", &face_of<wanted_match, wanted_match_like>},
    {"like", &face_of<wanted_match, wanted_match_like>},
};

} // namespace

// The const and mutable lookups share kFaces, so they answer the same names with the same faces.
const void* wanted_match::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kFaces);
}

void* wanted_match::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kFaces);
}

} // namespace Tarvo::Support::Internal
