// Holder of a library's single bundle.
//
// The holder owns the installed bundle. The library keeps one holder in a
// file-static object, whose destructor runs when the library is unloaded and
// deletes a bundle the host never released.
//
// Calling rule: the host never runs the entry points concurrently, so the
// holder takes no lock.
#pragma once

#include <memory>
#include <utility>

namespace Tarvo::Support {

template <class Bundle>
class bundle_provider {
public:
    bundle_provider() = default;
    bundle_provider(const bundle_provider&) = delete;
    bundle_provider& operator=(const bundle_provider&) = delete;

    Bundle* get() const noexcept { return mBundle.get(); }

    // Destroys a bundle still held, then holds `b`.
    void install(std::unique_ptr<Bundle> b) noexcept
    {
        take().reset();
        mBundle = std::move(b);
    }

    // Gives up the held bundle; the holder is empty before the caller
    // destroys what it got, so nothing can reach a half-destroyed bundle.
    std::unique_ptr<Bundle> take() noexcept { return std::move(mBundle); }

private:
    std::unique_ptr<Bundle> mBundle;
};

} // namespace Tarvo::Support
