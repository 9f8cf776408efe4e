/*
 * Offers a set of named likes, with "set_like" and "like" both resolving to the set's own view.
 */
#include "tarvo/support/plenar/likeset.h"

#include "tarvo/support/query_faces.h"

#include <string_view>

namespace Tarvo::Support {

namespace {

constexpr face_entry<likeset> kLikesetFaces[] = {
    {"set_like", &face_of<likeset, Tarvo::set_like>},
    {"like", &face_of<likeset, Tarvo::set_like>},
};

} // namespace

const void* likeset::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kLikesetFaces);
}

void* likeset::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kLikesetFaces);
}

Tarvo::like* likeset::get(const char* name)
{
    // A null name gives null before the map is searched.
    if (name == nullptr)
        return nullptr;
    const auto found = mEntries.find(std::string_view(name));
    if (found == mEntries.end() || found->second == nullptr)
        return nullptr;
    // The entry is asked for the face under the same name used to find it, so an entry that lacks
    // that face gives null.
    return static_cast<Tarvo::like*>(found->second->queryLike(name));
}

} // namespace Tarvo::Support
