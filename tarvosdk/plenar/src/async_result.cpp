/*
 * Gives async_result its face lookup, where "async_result_like" and the generic "like" both
 * resolve to the same async_result_like view. getStat hands back the status the result was built
 * with.
 */
#include "tarvo/support/plenar/async_result.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support {

namespace {

constexpr face_entry<async_result> kAsyncResultFaces[] = {
    {"async_result_like", &face_of<async_result, Tarvo::async_result_like>},
    {"like", &face_of<async_result, Tarvo::async_result_like>},
};

} // namespace

const void* async_result::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kAsyncResultFaces);
}

void* async_result::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kAsyncResultFaces);
}

int async_result::getStat() const
{
    return mStat;
}

} // namespace Tarvo::Support
