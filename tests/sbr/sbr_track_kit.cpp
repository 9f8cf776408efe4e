/*
 * Builds the inputs a seat-belt unit receives. track_blob embeds a track_reader that answers every
 * query from its track_spec. MakeFrame builds a textured grey frame through the blob factory, and
 * LumaOf copies its pixels so a test can compare them. MakeList puts a track and a frame into a
 * list, in that order. The reader lives inside its blob and its destroy does nothing, so releasing
 * a reader never frees the blob's state.
 */
#include "sbr_track_kit.h"

#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/planar_y_video_frame_reader_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_list_create.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/video_frame_factory_like.h"

#include <cstring>
#include <stdexcept>

namespace sbr_testing {

namespace {

using Tarvo::Support::destroyable_ptr;

class track_reader final : public Tarvo::anpr_track_reader_like {
public:
    explicit track_reader(const track_spec& spec) : mSpec(spec) {}

    const void* queryConstLike(const char* name) const override
    {
        if (name == nullptr)
            return nullptr;
        // The same interface pointer answers all four names; a null name or any other name gives
        // null.
        for (const char* n : {"anpr_track_reader_like", "blob_reader_like", "destroyable_like", "like"})
            if (std::strcmp(n, name) == 0)
                return static_cast<const Tarvo::anpr_track_reader_like*>(this);
        return nullptr;
    }
    void* queryLike(const char* name) override { return const_cast<void*>(queryConstLike(name)); }
    void destroy() override {}

    std::uint8_t getEngineRef() const override { return 0; }
    std::uint8_t getStat() const override { return mSpec.stat; }
    Tarvo::alarm_enumerator_like* getAlarms() const override { return nullptr; }
    Tarvo::anpr_track_item_enumerator_like* getItems() const override { return nullptr; }
    std::uint32_t getSize() const override { return 1; }
    const wchar_t* getText() const override { return L"A 123 BC"; }
    std::uint32_t getTemplate() const override { return 0; }
    const char* getCounry2() const override { return nullptr; }
    const char* getCounry3() const override { return nullptr; }
    float getConfidence() const override { return 0.9f; }
    std::uint64_t getMinTs() const override { return mSpec.ts; }
    std::uint64_t getMaxTs() const override { return mSpec.ts; }
    bool getQuad(std::uint64_t ts, Tarvo::quad2_i16* quad) const override
    {
        // The corners are given only for the spec's exact time stamp, so a frame at a different
        // stamp finds no plate.
        if (!mSpec.hasQuad || ts != mSpec.ts || quad == nullptr)
            return false;
        *quad = mSpec.quad;
        return true;
    }
    bool getVehicleRect(std::uint64_t, Tarvo::rect2_i16*) const override { return false; }
    int getDirection() const override { return mSpec.direction; }

private:
    const track_spec mSpec;
};

class track_blob final : public Tarvo::Support::blob {
public:
    // The blob carries the spec's time stamp and an empty source, with the format ANPR/TRACK.
    explicit track_blob(const track_spec& spec) : blob(spec.ts, "", "ANPR/TRACK"), mReader(spec) {}
    // Every reader is the same embedded object, and it lives as long as the blob.
    Tarvo::blob_reader_like* createReader() override { return &mReader; }

private:
    // The destructor is private, so only the blob's own release can destroy it; adopt takes over
    // the one creation reference.
    ~track_blob() override = default;
    track_reader mReader;
};

} // namespace

blob_ptr MakeTrack(const track_spec& spec)
{
    return blob_ptr::adopt(new track_blob(spec));
}

blob_ptr MakeFrame(std::uint64_t ts, std::uint16_t width, std::uint16_t height)
{
    // The factory is released when this function returns, while the frame it built lives on under
    // its own reference.
    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));
    destroyable_ptr<Tarvo::blob_builder_like> builder(factory->createPlanarVideoFrameBuilder(ts, "cam", "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    // A failure at any step throws instead of returning an empty frame.
    if (luma == nullptr || luma->setupLuma(width, height) != 0)
        throw std::runtime_error("MakeFrame: setupLuma");
    std::uint16_t stride = 0;
    std::uint8_t* pixels = luma->allocBufferY(&stride);
    if (pixels == nullptr)
        throw std::runtime_error("MakeFrame: allocBufferY");
    // The whole stride is filled, padding included. Values run from 80 to 136: at (0, 0) the value
    // is 80, and at most it is 80 + 49 + 7.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < stride; ++x)
            pixels[y * stride + x] = static_cast<std::uint8_t>(80 + (x * 7 + y * 3) % 50 + ((x ^ y) & 7));
    blob_ptr frame = blob_ptr::adopt(builder->build());
    if (!frame)
        throw std::runtime_error("MakeFrame: build");
    return frame;
}

std::vector<std::uint8_t> LumaOf(Tarvo::blob_like* frame)
{
    destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
    auto* luma = static_cast<Tarvo::planar_y_video_frame_reader_like*>(
        reader->queryLike("planar_y_video_frame_reader_like"));
    std::vector<std::uint8_t> copy;
    for (std::uint32_t y = 0; y < luma->getHeight(); ++y) {
        const std::uint8_t* row = luma->getBufferY() + y * luma->getStrideY();
        // Only `width` bytes of each row are copied, so the padding the builder adds never affects
        // a comparison.
        copy.insert(copy.end(), row, row + luma->getWidth());
    }
    return copy;
}

blob_ptr MakeList(Tarvo::blob_like* track, Tarvo::blob_like* frame)
{
    // The list takes the track's stamp, or the frame's if there is no track, or 0 if there is
    // neither. A missing blob is left out, and the list ends with null.
    const std::uint64_t ts = track != nullptr ? track->getTs() : frame != nullptr ? frame->getTs() : 0;
    return blob_ptr::adopt(Tarvo::Support::BlobListCreate(ts, track, frame, nullptr));
}

} // namespace sbr_testing
