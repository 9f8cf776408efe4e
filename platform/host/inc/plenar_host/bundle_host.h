// The bundle-host object a host passes to PlenarBundleInit. A deliverable
// only records the pointer (it marks that a bundle of the library is alive)
// and never calls it, so it offers nothing beyond "like". It must outlive
// the bundle it was given to, up to PlenarBundleFini.
#pragma once

#include "tarvo/like.h"

namespace plenar_host {

class bundle_host final : public Tarvo::like {
public:
    bundle_host() = default;
    bundle_host(const bundle_host&) = delete;
    bundle_host& operator=(const bundle_host&) = delete;
    ~bundle_host() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
};

} // namespace plenar_host
