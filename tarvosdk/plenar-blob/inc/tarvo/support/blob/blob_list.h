// A blob list: a blob whose content is an ordered set of other blobs.
//
// The list holds one reference to each item (a blob_ptr per item) and gives
// them all back when it dies. Unlike the other kinds it allocates a reader per
// createReader() call, so that several threads can enumerate one list at
// once, each with its own reader. A reader borrows the list: it takes no
// reference and must not outlive the caller's own reference.
#pragma once

#include "tarvo/blob_list_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/enum_position.h"

#include <cstdint>
#include <vector>

namespace Tarvo::Support {

class blob_list final : public blob {
public:
    // Items a list can hold: what its reader's 8-bit position can reach
    // while keeping one value for "past the end".
    static constexpr std::size_t kMaxItems = Internal::enum_position<std::uint8_t>::kCapacity;

    // Takes over the items and their references.
    blob_list(std::uint64_t ts, std::string ref, std::string format, std::vector<blob_ptr> items) noexcept;

    // A new reader before the first item (its blob_reader_like face), or null
    // when out of memory. The caller destroys it.
    blob_reader_like* createReader() override;

    class reader;

private:
    ~blob_list() override;

    std::vector<blob_ptr> mItems;
};

// Enumerates one list. "blob_list_reader_like" and "like" -> the list-reader
// face; "blob_reader_like" and "destroyable_like" -> the reader face.
class blob_list::reader final : public blob_list_reader_like, public blob_reader_like {
public:
    explicit reader(const blob_list& list) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void reset() override;
    bool moveNext() override;
    blob_like* getCurrent() override;

    void destroy() override;

private:
    ~reader() = default;

    const blob_list* mList;
    Internal::enum_position<std::uint8_t> mPosition;
};

} // namespace Tarvo::Support
