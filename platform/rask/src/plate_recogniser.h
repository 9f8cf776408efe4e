// The principal plate recogniser object that KovprincOpen_v2 hands out
// (rask/kov.h): its settings and the table of its operations.
//
// The recogniser is used by one thread at a time (rask/kov.h), so its
// settings need no lock. Its operations live in files of their own (the
// parameter operations in kov_parameters.*); this file only gathers them into
// the class that ObelLookupoporstub searches.
#pragma once

#include "kov_settings.h"
#include "obel_object.h"

#include <cstdint>

namespace rask_internal {

class plate_recogniser final : public obel_object_s {
public:
    static const obel_class kClass;

    // `serial` numbers the recogniser in the parameter journal; `opened`
    // holds what the open record set.
    plate_recogniser(uint64_t serial, const kov_settings& opened);

    uint64_t serial() const noexcept { return mSerial; }

    // Written by the set-parameter operations.
    kov_settings& pending() noexcept { return mPending; }

    // What processing runs on; valid once isApplied().
    const kov_settings& applied() const noexcept { return mApplied; }
    bool isApplied() const noexcept { return mIsApplied; }

    // Makes the pending settings the applied ones (the caller checked them).
    void apply();

private:
    const uint64_t mSerial;
    kov_settings mPending;
    kov_settings mApplied;
    bool mIsApplied = false;
};

} // namespace rask_internal
