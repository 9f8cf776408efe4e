/*
 * Builds one video frame. The kind selects a row of kKinds: its factory method creates a builder,
 * and its layout function queries the builder's face, sets the geometry, allocates the planes and
 * fills frame_image with pointers, strides and row widths. The generator then writes pixels
 * straight into those buffers, and the builder builds the frame. Each layout returns the name of
 * the step that failed, which WriteFrame passes back through refused.
 */
#include "frame_writer.h"

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/planar_y_uv_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/support/log.h"

#include <algorithm>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_WARNING;
using builder_ptr = Tarvo::Support::destroyable_ptr<Tarvo::blob_builder_like>;

std::uint16_t Half(std::uint16_t n) noexcept
{
    // Rounds up, so an odd size still covers its last pixel: 5 gives 3 and 4 gives 2. The sum is
    // done in unsigned arithmetic, so 65535 gives 32768 without wrapping.
    return static_cast<std::uint16_t>((n + 1u) / 2u);
}

// A plane of `bytes` bytes per row; the generator never writes past the
// stride the builder reported.
frame_plane Plane(std::uint8_t* data, std::uint16_t stride, unsigned bytes, std::uint16_t rows) noexcept
{
    // Example: a BGR row of 300 bytes with stride 320 keeps 300 bytes, while with stride 256 it is
    // cut to 256.
    return {data, stride, static_cast<std::uint16_t>(std::min<unsigned>(bytes, stride)), rows};
}

template <class Face>
Face* FaceOf(Tarvo::blob_builder_like* builder, const char* name) noexcept
{
    // A null builder and a missing face both yield null, which the layouts report as "builder
    // kind".
    return builder != nullptr ? static_cast<Face*>(builder->queryLike(name)) : nullptr;
}

// Each layout answers null once laid out, or the step that was refused
// (after logging it).
const char* LayOutGrey(Tarvo::blob_builder_like* builder, const frame_spec& spec, frame_image& image) noexcept
{
    auto* y = FaceOf<Tarvo::planar_y_video_frame_builder_like>(builder, "planar_y_video_frame_builder_like");
    if (y == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_UNSUPPORTED (planar_y_video_frame_builder_like)");
        return "builder kind";
    }
    if (const int status = y->setupLuma(spec.width, spec.height); status != Tarvo::kS_OK) {
        TARVO_LOG(kLOG_WARNING, "fail: setupLuma %s (w:%u, h:%u)", Tarvo::StatusName(status), spec.width, spec.height);
        return "setupLuma";
    }
    std::uint16_t stride = 0;
    // The builder reports its stride through the out parameter, and the stride may be wider than
    // the row.
    std::uint8_t* data = y->allocBufferY(&stride);
    if (data == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: allocBufferY");
        return "allocBuffer";
    }
    image.planes[0] = Plane(data, stride, spec.width, spec.height);
    image.plane_count = 1;
    return nullptr;
}

// The face `name` of `builder`, with luma and half-size chroma set up for
// `spec`; null (logged, `refused` set to the step) when the builder lacks
// the face or refuses a size.
template <class Face>
Face* SetUpChromaFrame(Tarvo::blob_builder_like* builder, const char* name, const frame_spec& spec,
                       const char*& refused) noexcept
{
    auto* face = FaceOf<Face>(builder, name);
    if (face == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_UNSUPPORTED (%s)", name);
        refused = "builder kind";
        return nullptr;
    }
    // Chroma is half size in both directions, rounded up, so a 641 by 481 frame has 321 by 241
    // chroma planes.
    const std::uint16_t cw = Half(spec.width);
    const std::uint16_t ch = Half(spec.height);
    if (const int status = face->setupLuma(spec.width, spec.height); status != Tarvo::kS_OK) {
        TARVO_LOG(kLOG_WARNING, "fail: setupLuma %s (w:%u, h:%u)", Tarvo::StatusName(status), spec.width, spec.height);
        refused = "setupLuma";
        return nullptr;
    }
    if (const int status = face->setupChroma(cw, ch); status != Tarvo::kS_OK) {
        TARVO_LOG(kLOG_WARNING, "fail: setupChroma %s (w:%u, h:%u)", Tarvo::StatusName(status), cw, ch);
        refused = "setupChroma";
        return nullptr;
    }
    return face;
}

const char* LayOutI420(Tarvo::blob_builder_like* builder, const frame_spec& spec, frame_image& image) noexcept
{
    const char* refused = nullptr;
    auto* yuv = SetUpChromaFrame<Tarvo::planar_y_u_v_video_frame_builder_like>(builder, "planar_y_u_v_video_frame_builder_like", spec, refused);
    if (yuv == nullptr)
        return refused;
    const std::uint16_t cw = Half(spec.width);
    const std::uint16_t ch = Half(spec.height);
    std::uint16_t sy = 0, su = 0, sv = 0;
    std::uint8_t* y = yuv->allocBufferY(&sy);
    // Each allocation runs only if the one before it succeeded. The first null therefore ends the
    // chain, and the log shows which pointers were obtained.
    std::uint8_t* u = y != nullptr ? yuv->allocBufferU(&su) : nullptr;
    std::uint8_t* v = u != nullptr ? yuv->allocBufferV(&sv) : nullptr;
    if (v == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: allocBuffer (Y:%p, U:%p)", static_cast<void*>(y), static_cast<void*>(u));
        return "allocBuffer";
    }
    image.planes[0] = Plane(y, sy, spec.width, spec.height);
    image.planes[1] = Plane(u, su, cw, ch);
    image.planes[2] = Plane(v, sv, cw, ch);
    image.plane_count = 3;
    return nullptr;
}

const char* LayOutNv12(Tarvo::blob_builder_like* builder, const frame_spec& spec, frame_image& image) noexcept
{
    const char* refused = nullptr;
    auto* yuv = SetUpChromaFrame<Tarvo::planar_y_uv_video_frame_builder_like>(builder, "planar_y_uv_video_frame_builder_like", spec, refused);
    if (yuv == nullptr)
        return refused;
    const std::uint16_t cw = Half(spec.width);
    const std::uint16_t ch = Half(spec.height);
    std::uint16_t sy = 0, suv = 0;
    std::uint8_t* y = yuv->allocBufferY(&sy);
    std::uint8_t* uv = y != nullptr ? yuv->allocBufferUv(&suv) : nullptr;
    if (uv == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: allocBuffer (Y:%p)", static_cast<void*>(y));
        return "allocBuffer";
    }
    image.planes[0] = Plane(y, sy, spec.width, spec.height);
    // NV12 interleaves U and V in one plane, so each chroma row holds two bytes per chroma pixel.
    image.planes[1] = Plane(uv, suv, 2u * cw, ch);
    image.plane_count = 2;
    return nullptr;
}

const char* LayOutBgr(Tarvo::blob_builder_like* builder, const frame_spec& spec, frame_image& image) noexcept
{
    auto* bgr = FaceOf<Tarvo::bgr_frame_builder_like>(builder, "bgr_frame_builder_like");
    if (bgr == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_UNSUPPORTED (bgr_frame_builder_like)");
        return "builder kind";
    }
    if (const int status = bgr->setup(spec.width, spec.height); status != Tarvo::kS_OK) {
        TARVO_LOG(kLOG_WARNING, "fail: setup %s (w:%u, h:%u)", Tarvo::StatusName(status), spec.width, spec.height);
        return "setup";
    }
    std::uint16_t stride = 0;
    std::uint8_t* data = bgr->allocBuffer(&stride);
    if (data == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: allocBuffer");
        return "allocBuffer";
    }
    // One packed plane with three bytes per pixel.
    image.planes[0] = Plane(data, stride, 3u * spec.width, spec.height);
    image.plane_count = 1;
    return nullptr;
}

struct kind_row {
    frame_kind kind;
    // Pointer to the factory member that creates this kind's builder; it is called with ts, ref
    // and format.
    Tarvo::blob_builder_like* (Tarvo::video_frame_factory_like::*create)(std::uint64_t, const char*, const char*);
    const char* (*layOut)(Tarvo::blob_builder_like*, const frame_spec&, frame_image&) noexcept;
};

// Pairs each kind with a factory method and a layout. The face that the layout queries must be one
// the created builder offers, or the layout refuses with "builder kind".
constexpr kind_row kKinds[] = {
    {frame_kind::grey, &Tarvo::video_frame_factory_like::createPlanarVideoFrameBuilder, &LayOutGrey},
    {frame_kind::nv12, &Tarvo::video_frame_factory_like::createPlanarVideoFrameBuilder2, &LayOutNv12},
    {frame_kind::i420, &Tarvo::video_frame_factory_like::createPlanarVideoFrameBuilder3, &LayOutI420},
    {frame_kind::bgr, &Tarvo::video_frame_factory_like::createBgrFrameBuilder, &LayOutBgr},
};

} // namespace

Tarvo::blob_like* WriteFrame(Tarvo::video_frame_factory_like& factory, const frame_spec& spec,
                             frame_generator& generator, const char** refused) noexcept
{
    const char* unused = nullptr;
    // When no refused pointer is given, step aliases a local, so the assignments below need no
    // null checks.
    const char*& step = refused != nullptr ? *refused : unused;
    step = nullptr;
    const kind_row* row = nullptr;
    // Scans the whole table; each kind appears once, so at most one row matches.
    for (const auto& candidate : kKinds) {
        if (candidate.kind == spec.kind)
            row = &candidate;
    }
    if (row == nullptr) {
        step = "frame kind";
        return nullptr;
    }

    const char* format = FrameFormat(spec.kind);
    // From here until every return below, the builder is held in builder_ptr.
    builder_ptr builder((factory.*row->create)(spec.ts, spec.ref, format));
    if (!builder) {
        TARVO_LOG(kLOG_WARNING, "fail: factory refused <%s>", format);
        step = "frame factory";
        return nullptr;
    }
    // The planes start empty with a count of zero; the layout fills them in before the generator
    // sees the image.
    frame_image image{spec.kind, spec.width, spec.height, spec.index, spec.ts, {}, 0};
    if ((step = row->layOut(builder.get(), spec, image)) != nullptr)
        return nullptr;
    // Filling happens only after a successful layout, so the generator receives planes that have
    // been allocated.
    generator.fill(image);
    // A null build leaves frame null, which is returned with step set to "build".
    Tarvo::blob_like* frame = builder->build();
    if (frame == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: build <%s>", format);
        step = "build";
    }
    return frame;
}

} // namespace plenar_host
