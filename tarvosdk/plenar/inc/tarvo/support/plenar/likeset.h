// A link set built from a fixed table of (name -> provider). A unit fills it
// once when it is constructed, publishing itself under the names of the
// interfaces it offers ("anpr_track_producer_like" -> the unit), and hands it
// out as its transmit pads.
//
// The set does not own the providers; it is immutable after construction and
// may be read from any thread without locking.
#pragma once

#include "tarvo/like.h"
#include "tarvo/set_like.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace Tarvo::Support {

class likeset final : public Tarvo::set_like {
public:
    // Transparent ordering: a lookup by C string allocates nothing.
    using entries_type = std::map<std::string, Tarvo::like*, std::less<>>;

    likeset() = default;
    explicit likeset(entries_type entries) noexcept : mEntries(std::move(entries)) {}
    likeset(std::initializer_list<entries_type::value_type> entries) : mEntries(entries) {}

    likeset(const likeset&) = delete;
    likeset& operator=(const likeset&) = delete;
    ~likeset() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // The registered provider's own answer for `name`: the provider decides
    // which of its sub-objects implements the interface of that name.
    Tarvo::like* get(const char* name) override;

private:
    const entries_type mEntries{};
};

} // namespace Tarvo::Support
