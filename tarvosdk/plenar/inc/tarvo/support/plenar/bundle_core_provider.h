// The process-wide record of the host's bundle-host pointer.
//
// A bundle records the pointer when it is built and clears it when it is
// destroyed, so a non-null record means a bundle of this library is alive.
// Nothing calls through the pointer; the host owns the object behind it.
// Each deliverable carries its own copy of this record.
//
// Calling rule: the host never runs the entry points concurrently, so the
// record takes no lock.
#pragma once

namespace Tarvo::Support {

class bundle_core_provider {
public:
    // The recorded host pointer, or null when no bundle is alive.
    static void* getInstance() noexcept;

    // Records `aBundleHost` and returns true; when a pointer is already
    // recorded, logs "fail: kS_INVALID_OPERATION", keeps it and returns false.
    static bool initCore(void* aBundleHost) noexcept;

    // Clears the record.
    static void finiCore() noexcept;

private:
    static void*& instance() noexcept;
};

} // namespace Tarvo::Support
