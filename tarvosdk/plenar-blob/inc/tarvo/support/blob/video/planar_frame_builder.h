// The base of the planar frame builders (grey, Y+UV, Y,U,V): the builder,
// buffer and luma operations they all answer, over one
// planar_frame_builder_core.
//
// `Derived` is the final builder. It names its `frame` type and its `kKind`,
// answers its names through `findFace` (its own name table), and adds the
// chroma operations of its `Face`. The slot order is the interfaces' own:
// where an operation is defined does not move its slot.
//
// Made by the blob factory and owned by its caller, who ends it with
// destroy() whether or not build() succeeded. Used by one thread at a time.
#pragma once

#include "tarvo/blob_like.h"
#include "tarvo/buffer_builder_like.h"
#include "tarvo/support/blob/video/planar_frame_builder_core.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Tarvo::Support::Internal {

template <class Derived, class Face>
class planar_frame_builder : public blob_builder_like, public buffer_builder_like, public Face {
public:
    // Public so that the builders, which take this constructor over, can be
    // made by the factory.
    planar_frame_builder(std::uint64_t ts, std::string ref, std::string format) noexcept
        : mCore(Derived::kKind, ts, std::move(ref), std::move(format))
    {
    }
    planar_frame_builder(const planar_frame_builder&) = delete;
    planar_frame_builder& operator=(const planar_frame_builder&) = delete;

    const void* queryConstLike(const char* name) const override
    {
        return Derived::findFace(static_cast<const Derived*>(this), name);
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }

    // Releases the image if no frame took it, then deletes the builder.
    void destroy() override { delete static_cast<Derived*>(this); }
    blob_like* build() override { return mCore.template build<typename Derived::frame>(); }

    // Always kS_UNSUPPORTED: the size follows from the plane sizes.
    int setupBuffer(std::uint32_t size) override { return mCore.setupBuffer(size); }
    // Every plane; their size together to `*size`.
    std::uint8_t* allocBuffer(std::uint32_t* size) override { return mCore.buffer(size); }

    int setupLuma(std::uint16_t width, std::uint16_t height) override { return mCore.setupLuma(width, height); }
    std::uint8_t* allocBufferY(std::uint16_t* stride) override { return mCore.plane("allocBufferY", 0, stride); }

protected:
    ~planar_frame_builder() = default;

    planar_frame_builder_core mCore;
};

} // namespace Tarvo::Support::Internal
