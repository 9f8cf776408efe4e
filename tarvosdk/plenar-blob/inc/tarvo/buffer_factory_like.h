// The raw byte buffer blob, built through buffer_builder_like and read
// through buffer_reader_like (the same faces the planar frames use for their
// pixel buffer).
//
// Slot order is fixed (an independent host calls by slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class buffer_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createBufferBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~buffer_factory_like() = default;
};

} // namespace Tarvo
