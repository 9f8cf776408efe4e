// An owning handle for builders, readers and enumerators: objects that end
// with destroy() rather than delete or release().
#pragma once

#include <memory>

namespace Tarvo::Support {

struct destroy_deleter {
    template <class T>
    void operator()(T* object) const noexcept
    {
        object->destroy();
    }
};

template <class T>
using destroyable_ptr = std::unique_ptr<T, destroy_deleter>;

} // namespace Tarvo::Support
