// The four frame builder entry points behind video_frame_factory_like. Every
// refusal is logged under the factory operation's name; nothing thrown
// inside (a text copy, an allocation) gets past them.
#include "tarvo/support/blob/video/video_frame_builder_create.h"

#include "tarvo/support/blob/video/bgr_video_frame_builder.h"
#include "tarvo/support/blob/video/planar_y_u_v_video_frame_builder.h"
#include "tarvo/support/blob/video/planar_y_uv_video_frame_builder.h"
#include "tarvo/support/blob/video/planar_y_video_frame_builder.h"
#include "tarvo/support/log.h"

#include <cstring>
#include <exception>

namespace Tarvo::Support::Internal {
namespace {

// The Y, U, V factory accepts only this exact format text, and the BGR factory only the next one.
constexpr char kI420_FORMAT[] = "FRAME/I420";
constexpr char kBGR_FORMAT[] = "FRAME/BGR";

// Both texts are copied into the builder; a missing one is the caller's
// error and is refused rather than turned into an exception.
bool _T_texts_given(const char* operation, const char* ref, const char* format) noexcept
{
    // ref is checked first, so when both are null only aRef is logged.
    if (ref == nullptr) {
        TARVO_LOG_AS(operation, kLOG_ERROR, "fail: kS_INVALID_PARAMS (aRef)");
        return false;
    }
    if (format == nullptr) {
        TARVO_LOG_AS(operation, kLOG_ERROR, "fail: kS_INVALID_PARAMS (aFormat)");
        return false;
    }
    return true;
}

bool _T_format_is(const char* operation, const char* format, const char* required) noexcept
{
    // strcmp needs an exact, case-sensitive match, so "frame/i420" is refused. format is never
    // null here because the || in the callers only reaches this check after _T_texts_given
    // succeeds.
    if (std::strcmp(format, required) == 0)
        return true;
    TARVO_LOG_AS(operation, kLOG_ERROR, "fail: kS_UNSUPPORTED (format:%s)", format);
    return false;
}

template <class Builder>
blob_builder_like* _T_create(const char* operation, std::uint64_t ts, const char* ref, const char* format) noexcept
{
    try {
        // Turning the texts into the builder's std::string parameters, or the new itself, may
        // throw std::bad_alloc. It is caught here and logged with its what() text, and null is
        // returned.
        return new Builder(ts, ref, format);
    } catch (const std::exception& e) {
        TARVO_LOG_AS(operation, kLOG_ERROR, "fail: %s", e.what());
        return nullptr;
    }
}

} // namespace

// The grey factory and the Y + UV factory accept any format text, checking only that both texts
// are given.
blob_builder_like* CreatePlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format) noexcept
{
    constexpr char kOperation[] = "createPlanarVideoFrameBuilder";
    if (!_T_texts_given(kOperation, ref, format))
        return nullptr;
    return _T_create<planar_y_video_frame_builder>(kOperation, ts, ref, format);
}

blob_builder_like* CreatePlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format) noexcept
{
    constexpr char kOperation[] = "createPlanarVideoFrameBuilder2";
    if (!_T_texts_given(kOperation, ref, format))
        return nullptr;
    return _T_create<planar_y_uv_video_frame_builder>(kOperation, ts, ref, format);
}

blob_builder_like* CreatePlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format) noexcept
{
    constexpr char kOperation[] = "createPlanarVideoFrameBuilder3";
    // The format is compared only after both texts are known to be present.
    if (!_T_texts_given(kOperation, ref, format) || !_T_format_is(kOperation, format, kI420_FORMAT))
        return nullptr;
    return _T_create<planar_y_u_v_video_frame_builder>(kOperation, ts, ref, format);
}

blob_builder_like* CreateBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format) noexcept
{
    constexpr char kOperation[] = "createBgrFrameBuilder";
    if (!_T_texts_given(kOperation, ref, format) || !_T_format_is(kOperation, format, kBGR_FORMAT))
        return nullptr;
    return _T_create<bgr_video_frame_builder>(kOperation, ts, ref, format);
}

} // namespace Tarvo::Support::Internal
