/*
 * Implements the test frame factory: each of four builder classes wraps a builder_core that
 * records sizes, lays out one zeroed buffer on the first buffer request and moves it into a
 * test_frame on build. The factory's make template creates the builders, rejecting null ref or
 * format, a format other than the one a builder requires, or any request while refusing. A
 * test_frame carries an embedded reader that answers the luma plane, and the reader's face table
 * includes a "test_frame" name that ViewTestFrame uses to recognise these frames. A process-wide
 * atomic counts the frames alive across all factories.
 */
#include "test_frame_factory.h"

#include "tarvo/bgr_frame_builder_like.h"
#include "tarvo/planar_y_u_v_video_frame_builder_like.h"
#include "tarvo/planar_y_uv_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/query_faces.h"

#include <cstring>
#include <string>
#include <vector>

namespace plenar_host_testing {

namespace {

using namespace Tarvo;
using Tarvo::Support::face_entry;
using Tarvo::Support::face_of;

// Shared by every factory in the process: raised in each frame's constructor, lowered in its
// destructor, read by LiveFrames.
std::atomic<long> gLiveFrames{0};

// The geometry a builder lays out; the frame keeps it.
struct layout {
    std::uint16_t width = 0, height = 0;   // luma, or BGR pixels
    std::uint16_t cwidth = 0, cheight = 0; // chroma (0 when none)
    std::uint16_t stride = 0;              // luma stride, or BGR stride
    std::uint16_t cstride = 0;             // U/V stride (I420) or UV stride (NV12)
    // yBytes is the luma (or BGR) size; uOffset and vOffset locate the chroma planes from the
    // buffer's start and coincide for NV12; total is the buffer size.
    std::size_t yBytes = 0, uOffset = 0, vOffset = 0, total = 0;
};

// A blob that owns the builder's pixel buffer and the layout it was made with; its reader is a
// member, so createReader always returns the same object and the reader's destroy does nothing.
class test_frame final : public Support::blob {
public:
    test_frame(std::uint64_t ts, std::string ref, std::string format, layout geometry, std::vector<std::uint8_t> pixels)
        : blob(ts, std::move(ref), std::move(format)), mReader(*this), mLayout(geometry), mPixels(std::move(pixels))
    {
        gLiveFrames.fetch_add(1);
    }

    blob_reader_like* createReader() override { return &mReader; }

    const layout& geometry() const { return mLayout; }
    const std::uint8_t* pixels() const { return mPixels.data(); }

private:
    // Private, so code holding a test_frame cannot delete it directly; destruction through the
    // blob base still reaches it and lowers the live count.
    ~test_frame() override { gLiveFrames.fetch_sub(1); }

    class reader final : public planar_y_video_frame_reader_like, public blob_reader_like {
    public:
        explicit reader(test_frame& frame) : mFrame(frame) {}
        const void* queryConstLike(const char* name) const override { return Support::QueryFaces(this, name, kFaces); }
        void* queryLike(const char* name) override { return Support::QueryFacesMutable(this, name, kFaces); }
        void destroy() override {}
        // The reader answers only the luma plane; for a BGR frame that is the packed buffer, with
        // width in pixels and a stride of 3 bytes per pixel.
        std::uint16_t getWidth() const override { return mFrame.mLayout.width; }
        std::uint16_t getHeight() const override { return mFrame.mLayout.height; }
        std::uint16_t getStrideY() const override { return mFrame.mLayout.stride; }
        std::uint32_t getBufferSizeY() const override { return static_cast<std::uint32_t>(mFrame.mLayout.yBytes); }
        const std::uint8_t* getBufferY() const override { return mFrame.mPixels.data(); }

        test_frame& mFrame;
        // "test_frame" is not an interface of its own: it resolves to the luma reader face and
        // serves as the mark ViewTestFrame checks for.
        static constexpr face_entry<reader> kFaces[] = {
            {"planar_y_video_frame_reader_like", &face_of<reader, planar_y_video_frame_reader_like>},
            {"test_frame", &face_of<reader, planar_y_video_frame_reader_like>},
            {"blob_reader_like", &face_of<reader, blob_reader_like>},
            {"destroyable_like", &face_of<reader, blob_reader_like>},
            {"like", &face_of<reader, blob_reader_like>},
        };
    };

    reader mReader;
    layout mLayout;
    std::vector<std::uint8_t> mPixels;
};

// State shared by the four builders.
class builder_core {
public:
    builder_core(std::uint64_t ts, const char* ref, const char* format, test_frame_factory& factory)
        : mTs(ts), mRef(ref), mFormat(format), mFactory(factory)
    {
    }

    // Stores a size into the given pair; sizes are frozen once a buffer exists
    // (kS_INVALID_OPERATION), and a zero dimension is refused with kS_INVALID_PARAMS, leaving the
    // old values.
    int setSize(std::uint16_t& w, std::uint16_t& h, std::uint16_t nw, std::uint16_t nh)
    {
        if (!mPixels.empty())
            return kS_INVALID_OPERATION;
        if (nw == 0 || nh == 0)
            return kS_INVALID_PARAMS;
        w = nw;
        h = nh;
        return kS_OK;
    }

    // Lays the frame out on the first buffer request.
    std::uint8_t* base(bool chromaNeeded, bool interleaved, bool bgr)
    {
        // Later requests return the same buffer, so every plane pointer refers to one allocation.
        if (mPixels.empty()) {
            layout& g = mLayout;
            // No buffer until luma is set, and chroma too when the format needs it.
            if (g.width == 0 || g.height == 0 || (chromaNeeded && (g.cwidth == 0 || g.cheight == 0)))
                return nullptr;
            if (bgr) {
                // Packed BGR: 3 bytes per pixel, no padding; width 10 and height 2 give stride 30
                // and 60 bytes.
                g.stride = static_cast<std::uint16_t>(3u * g.width);
                g.yBytes = g.total = std::size_t(g.stride) * g.height;
            } else {
                // Luma stride rounds width up to a multiple of 4: width 30 gives (30+3)&~3 = 32,
                // so 2 rows take 64 bytes.
                g.stride = static_cast<std::uint16_t>((g.width + 3u) & ~3u);
                g.yBytes = std::size_t(g.stride) * g.height;
                // NV12's interleaved UV rows reuse the luma stride; I420's U and V rows use the
                // chroma width unpadded.
                g.cstride = interleaved ? g.stride : g.cwidth;
                const std::size_t plane = std::size_t(g.cstride) * g.cheight;
                g.uOffset = g.yBytes;
                g.vOffset = g.yBytes + (interleaved ? 0 : plane);
                // With luma 30x2 and chroma 15x1, I420 puts U at 64 and V at 79 for 94 bytes,
                // while NV12 puts UV at 64 with stride 32 for 96 bytes; grey asks for no chroma
                // and keeps just the 64 luma bytes.
                g.total = g.yBytes + (chromaNeeded ? (interleaved ? plane : 2 * plane) : 0);
            }
            // Zero-filled, so planes a source never writes read as 0.
            mPixels.assign(g.total, 0);
        }
        return mPixels.data();
    }

    blob_like* build()
    {
        // Null until a buffer was requested.
        if (mPixels.empty())
            return nullptr;
        mFactory.noteBuilt();
        // The buffer moves into the frame, leaving the core empty, so a later build without a new
        // buffer request returns null.
        return new test_frame(mTs, mRef, mFormat, mLayout, std::move(mPixels));
    }

    // Public so each builder can pass its own width and height fields to setSize.
    layout mLayout;

private:
    std::uint64_t mTs;
    std::string mRef, mFormat;
    test_frame_factory& mFactory;
    std::vector<std::uint8_t> mPixels;
};

class grey_builder final : public blob_builder_like, public planar_y_video_frame_builder_like {
public:
    grey_builder(std::uint64_t ts, const char* ref, const char* format, test_frame_factory& f) : mCore(ts, ref, format, f) {}
    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    void destroy() override { delete this; }
    blob_like* build() override { return mCore.build(); }
    int setupLuma(std::uint16_t w, std::uint16_t h) override { return mCore.setSize(mCore.mLayout.width, mCore.mLayout.height, w, h); }
    // Grey lays out luma only; stride is written only when a buffer is returned.
    std::uint8_t* allocBufferY(std::uint16_t* stride) override
    {
        std::uint8_t* d = mCore.base(false, false, false);
        if (d != nullptr)
            *stride = mCore.mLayout.stride;
        return d;
    }

private:
    builder_core mCore;
    static constexpr face_entry<grey_builder> kFaces[] = {
        {"planar_y_video_frame_builder_like", &face_of<grey_builder, planar_y_video_frame_builder_like>},
        {"blob_builder_like", &face_of<grey_builder, blob_builder_like>},
        {"destroyable_like", &face_of<grey_builder, blob_builder_like>},
        {"like", &face_of<grey_builder, planar_y_video_frame_builder_like>},
    };
};

class i420_builder final : public blob_builder_like, public planar_y_u_v_video_frame_builder_like {
public:
    i420_builder(std::uint64_t ts, const char* ref, const char* format, test_frame_factory& f) : mCore(ts, ref, format, f) {}
    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    void destroy() override { delete this; }
    blob_like* build() override { return mCore.build(); }
    int setupLuma(std::uint16_t w, std::uint16_t h) override { return mCore.setSize(mCore.mLayout.width, mCore.mLayout.height, w, h); }
    int setupChroma(std::uint16_t w, std::uint16_t h) override { return mCore.setSize(mCore.mLayout.cwidth, mCore.mLayout.cheight, w, h); }
    std::uint8_t* allocBufferY(std::uint16_t* stride) override { return plane(0, stride); }
    std::uint8_t* allocBufferU(std::uint16_t* stride) override { return plane(1, stride); }
    std::uint8_t* allocBufferV(std::uint16_t* stride) override { return plane(2, stride); }

private:
    // which is 0 for Y, 1 for U, 2 for V; every plane needs both luma and chroma set, so any plane
    // request before setupChroma returns null and leaves stride untouched.
    std::uint8_t* plane(int which, std::uint16_t* stride)
    {
        std::uint8_t* d = mCore.base(true, false, false);
        if (d == nullptr)
            return nullptr;
        const layout& g = mCore.mLayout;
        *stride = which == 0 ? g.stride : g.cstride;
        return d + (which == 0 ? 0 : which == 1 ? g.uOffset : g.vOffset);
    }
    builder_core mCore;
    // The plain luma-builder name resolves to the same face as the three-plane one.
    static constexpr face_entry<i420_builder> kFaces[] = {
        {"planar_y_u_v_video_frame_builder_like", &face_of<i420_builder, planar_y_u_v_video_frame_builder_like>},
        {"planar_y_video_frame_builder_like", &face_of<i420_builder, planar_y_u_v_video_frame_builder_like>},
        {"blob_builder_like", &face_of<i420_builder, blob_builder_like>},
        {"destroyable_like", &face_of<i420_builder, blob_builder_like>},
        {"like", &face_of<i420_builder, planar_y_u_v_video_frame_builder_like>},
    };
};

class nv12_builder final : public blob_builder_like, public planar_y_uv_video_frame_builder_like {
public:
    nv12_builder(std::uint64_t ts, const char* ref, const char* format, test_frame_factory& f) : mCore(ts, ref, format, f) {}
    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    void destroy() override { delete this; }
    blob_like* build() override { return mCore.build(); }
    int setupLuma(std::uint16_t w, std::uint16_t h) override { return mCore.setSize(mCore.mLayout.width, mCore.mLayout.height, w, h); }
    int setupChroma(std::uint16_t w, std::uint16_t h) override { return mCore.setSize(mCore.mLayout.cwidth, mCore.mLayout.cheight, w, h); }
    std::uint8_t* allocBufferY(std::uint16_t* stride) override
    {
        std::uint8_t* d = mCore.base(true, true, false);
        if (d != nullptr)
            *stride = mCore.mLayout.stride;
        return d;
    }
    // Same layout as allocBufferY; the UV plane starts right after luma and its stride equals the
    // luma stride.
    std::uint8_t* allocBufferUv(std::uint16_t* stride) override
    {
        std::uint8_t* d = mCore.base(true, true, false);
        if (d == nullptr)
            return nullptr;
        *stride = mCore.mLayout.cstride;
        return d + mCore.mLayout.uOffset;
    }

private:
    builder_core mCore;
    static constexpr face_entry<nv12_builder> kFaces[] = {
        {"planar_y_uv_video_frame_builder_like", &face_of<nv12_builder, planar_y_uv_video_frame_builder_like>},
        {"planar_y_video_frame_builder_like", &face_of<nv12_builder, planar_y_uv_video_frame_builder_like>},
        {"blob_builder_like", &face_of<nv12_builder, blob_builder_like>},
        {"destroyable_like", &face_of<nv12_builder, blob_builder_like>},
        {"like", &face_of<nv12_builder, planar_y_uv_video_frame_builder_like>},
    };
};

class bgr_builder final : public blob_builder_like, public bgr_frame_builder_like {
public:
    bgr_builder(std::uint64_t ts, const char* ref, const char* format, test_frame_factory& f) : mCore(ts, ref, format, f) {}
    const void* queryConstLike(const char* n) const override { return Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Support::QueryFacesMutable(this, n, kFaces); }
    void destroy() override { delete this; }
    blob_like* build() override { return mCore.build(); }
    // A successful setup lays the buffer out at once, so a second setup is refused because the
    // size is then frozen.
    int setup(std::uint16_t w, std::uint16_t h) override
    {
        const int status = mCore.setSize(mCore.mLayout.width, mCore.mLayout.height, w, h);
        if (status == kS_OK)
            mCore.base(false, false, true);
        return status;
    }
    std::uint8_t* allocBuffer(std::uint16_t* stride) override
    {
        // Before a successful setup there is no buffer, and stride is reported as 0.
        std::uint8_t* d = mCore.mLayout.width != 0 ? mCore.base(false, false, true) : nullptr;
        *stride = d != nullptr ? mCore.mLayout.stride : 0;
        return d;
    }

private:
    builder_core mCore;
    static constexpr face_entry<bgr_builder> kFaces[] = {
        {"bgr_frame_builder_like", &face_of<bgr_builder, bgr_frame_builder_like>},
        {"blob_builder_like", &face_of<bgr_builder, blob_builder_like>},
        {"destroyable_like", &face_of<bgr_builder, blob_builder_like>},
        {"like", &face_of<bgr_builder, bgr_frame_builder_like>},
    };
};

// The factory answers only its own interface name and "like".
constexpr face_entry<test_frame_factory> kFactoryFaces[] = {
    {"video_frame_factory_like", &face_of<test_frame_factory, video_frame_factory_like>},
    {"like", &face_of<test_frame_factory, video_frame_factory_like>},
};

} // namespace

const void* test_frame_factory::queryConstLike(const char* name) const
{
    return Support::QueryFaces(this, name, kFactoryFaces);
}

void* test_frame_factory::queryLike(const char* name)
{
    return Support::QueryFacesMutable(this, name, kFactoryFaces);
}

// Builders are counted only when created; a refused request leaves the count alone.
template <class Builder>
blob_builder_like* test_frame_factory::make(std::uint64_t ts, const char* ref, const char* format, const char* required)
{
    // Refused while refuseBuilders is set, for a null ref or format, or when a builder needs an
    // exact format string and format differs.
    if (mRefuse.load() || ref == nullptr || format == nullptr || (required != nullptr && std::strcmp(format, required) != 0))
        return nullptr;
    mBuilders.fetch_add(1);
    return new Builder(ts, ref, format, *this);
}

blob_builder_like* test_frame_factory::createPlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    // Grey and NV12 builders accept any format string.
    return make<grey_builder>(ts, ref, format, nullptr);
}

blob_builder_like* test_frame_factory::createPlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format)
{
    return make<nv12_builder>(ts, ref, format, nullptr);
}

blob_builder_like* test_frame_factory::createPlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format)
{
    // I420 and BGR builders are made only for their exact format string.
    return make<i420_builder>(ts, ref, format, "FRAME/I420");
}

blob_builder_like* test_frame_factory::createBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format)
{
    return make<bgr_builder>(ts, ref, format, "FRAME/BGR");
}

long test_frame_factory::LiveFrames()
{
    return gLiveFrames.load();
}

// Returns false for a null frame or a blob without the test_frame mark; otherwise fills view from
// the frame's own buffer, so data points at the pixels the builder handed out.
bool ViewTestFrame(blob_like* frame, test_frame_view* view)
{
    if (frame == nullptr)
        return false;
    blob_reader_like* reader = frame->createReader();
    if (reader == nullptr || reader->queryLike("test_frame") == nullptr)
        return false;
    auto* y = static_cast<planar_y_video_frame_reader_like*>(reader->queryLike("test_frame"));
    *view = {y->getBufferY(), y->getWidth(), y->getHeight(), y->getStrideY()};
    // The reader belongs to the frame, so this destroy leaves it usable.
    reader->destroy();
    return true;
}

} // namespace plenar_host_testing
