// Collects blobs for a new list. The builder holds one reference to each
// pushed blob; build() moves them into the list, and destroy() gives back any
// still held. Used by one thread at a time.
#pragma once

#include "tarvo/blob_list_like.h"
#include "tarvo/support/blob/blob_ptr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support {

// "blob_list_builder_like" and "like" -> the list-builder face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class blob_list_builder final : public blob_list_builder_like, public blob_builder_like {
public:
    blob_list_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_FAILED for a null blob (nothing logged) or when the list is full
    // (blob_list::kMaxItems) or memory runs out (logged); kS_OK otherwise.
    int pushBlob(blob_like* blob) override;

    // The list with the builder's texts and items; the builder is left empty
    // and must still be destroyed. Null only when out of memory.
    blob_like* build() override;

    void destroy() override;

    // Room for `count` items without reallocating (a hint; false when the
    // memory cannot be had, which a later push reports again).
    bool reserve(std::size_t count) noexcept;

private:
    ~blob_list_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::vector<blob_ptr> mItems;
};

} // namespace Tarvo::Support
