// A frame factory of the tests' own, built on the frame interfaces alone:
// every builder lays its frame out in one heap buffer (luma stride rounded up
// to 4, planes back to back) and hands out pointers into it; the frame it
// builds keeps that very buffer, so a test can check that the pixels a source
// wrote are the pixels the consumer reads, without a copy.
//
// It counts builders made and frames built, and can be told to refuse
// builders or the nth build. Thread-safe: sources on several threads may
// share it.
#pragma once

#include "tarvo/video_frame_factory_like.h"

#include <atomic>
#include <cstdint>

namespace plenar_host_testing {

class test_frame_factory final : public Tarvo::video_frame_factory_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    Tarvo::blob_builder_like* createPlanarVideoFrameBuilder(std::uint64_t ts, const char* ref, const char* format) override;
    Tarvo::blob_builder_like* createPlanarVideoFrameBuilder2(std::uint64_t ts, const char* ref, const char* format) override;
    Tarvo::blob_builder_like* createPlanarVideoFrameBuilder3(std::uint64_t ts, const char* ref, const char* format) override;
    Tarvo::blob_builder_like* createBgrFrameBuilder(std::uint64_t ts, const char* ref, const char* format) override;

    void refuseBuilders(bool refuse) { mRefuse.store(refuse); }

    std::uint64_t builders() const { return mBuilders.load(); }
    std::uint64_t built() const { return mBuilt.load(); }
    // Frames built by any factory of this kind and not yet released.
    static long LiveFrames();
    // Called by this factory's builders.
    void noteBuilt() { mBuilt.fetch_add(1); }

private:
    template <class Builder>
    Tarvo::blob_builder_like* make(std::uint64_t ts, const char* ref, const char* format, const char* required);

    std::atomic<bool> mRefuse{false};
    std::atomic<std::uint64_t> mBuilders{0};
    std::atomic<std::uint64_t> mBuilt{0};
};

// The luma plane of a frame built by test_frame_factory (any kind: BGR frames
// answer their packed buffer); null for another blob.
struct test_frame_view {
    const std::uint8_t* data;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t stride;
};
bool ViewTestFrame(Tarvo::blob_like* frame, test_frame_view* view);

} // namespace plenar_host_testing
