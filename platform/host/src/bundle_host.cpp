/*
 * Answers face queries for the host object that is handed to bundles. Its table has a single
 * entry: the name "like", which resolves to the Tarvo::like face.
 */
#include "plenar_host/bundle_host.h"

#include "tarvo/support/query_faces.h"

namespace plenar_host {

namespace {

constexpr Tarvo::Support::face_entry<bundle_host> kBundleHostFaces[] = {
    {"like", &Tarvo::Support::face_of<bundle_host, Tarvo::like>},
};

} // namespace

const void* bundle_host::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kBundleHostFaces);
}

void* bundle_host::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kBundleHostFaces);
}

} // namespace plenar_host
