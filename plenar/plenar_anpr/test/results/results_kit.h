// Test kit for the plate engine adapter's results: hand-made observations,
// user data and result records for the per-result rules, real grey frames
// for the adapter driven through the recognition library stand-in, scripted
// vehicles, and a fixture that checks that every frame, image, user data,
// ensemble and result record made in a test is gone at its end.
#pragma once

#include "rask/kov.h"
#include "rask/rask_control.h"
#include "tarvo/planar_y_video_frame_builder_like.h"
#include "tarvo/support/anpr_unit/engine/engine.h"
#include "tarvo/support/anpr_unit/engine/engine_create.h"
#include "tarvo/support/anpr_unit/engine/engine_scene.h"
#include "tarvo/support/anpr_unit/engine_conf.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"
#include "tarvo/support/anpr_unit/track/vrp_static.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/video_frame_factory_like.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace results_testing {

using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;
using Tarvo::Support::AnprUnit::engine;
using Tarvo::Support::AnprUnit::engine_conf;
using Tarvo::Support::AnprUnit::engine_like;
using Tarvo::Support::AnprUnit::engine_results;
using Tarvo::Support::AnprUnit::frame_view;
using Tarvo::Support::AnprUnit::OpenFrame;
using Tarvo::Support::AnprUnit::engine_scene;
using Tarvo::Support::AnprUnit::engine_scenes;
using Tarvo::Support::AnprUnit::engine_tracks;
using Tarvo::Support::AnprUnit::spec_udata;
using Tarvo::Support::AnprUnit::vrp_static;
using Tarvo::Support::AnprUnit::vrp_track;

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// --- hand-made records -------------------------------------------------------

// A blob that is only a time stamp and a reference count: no reader.
class bare_frame final : public Tarvo::Support::blob {
public:
    static blob_ptr make(std::uint64_t ts) { return blob_ptr::adopt(new bare_frame(ts)); }

private:
    explicit bare_frame(std::uint64_t ts)
        : blob(ts, "bare", "FRAME/BARE")
    {
    }
};

struct udata_releaser {
    void operator()(spec_udata* u) const noexcept { spec_udata::release(u, 0, nullptr); }
};
using udata_ptr = std::unique_ptr<spec_udata, udata_releaser>;

inline udata_ptr NewUdata(Tarvo::blob_like* frame)
{
    return udata_ptr(spec_udata::create(frame));
}

// An observation at `ts`; its plate lies at x = ts % 1000, so observations
// are told apart by their corners too.
inline vrp_static Obs(std::uint64_t ts, std::uint8_t weight = 100, std::uint64_t id = 9)
{
    vrp_static o{};
    o.ts = ts;
    o.id = id;
    o.weight = weight;
    o.template_code = 276u << 20;
    const auto x = static_cast<short>(ts % 1000);
    o.quad = {{{x, 100}, {static_cast<short>(x + 40), 100}, {static_cast<short>(x + 40), 110}, {x, 110}}};
    o.car_rect = {static_cast<std::int16_t>(x - 20), 10, static_cast<std::int16_t>(x + 60), 120};
    std::wcsncpy(o.text, L"AB123", vrp_static::kTextLength - 1);
    return o;
}

inline std::vector<vrp_static> ObsList(std::initializer_list<std::uint64_t> ts)
{
    std::vector<vrp_static> out;
    for (std::uint64_t t : ts)
        out.push_back(Obs(t));
    return out;
}

inline std::vector<std::uint64_t> Timestamps(const std::vector<vrp_static>& list)
{
    std::vector<std::uint64_t> out;
    for (const auto& o : list)
        out.push_back(o.ts);
    return out;
}

// A result record as RaskresFetchinfo fills it, for a track `id` with user
// data `udata`.
inline std::unique_ptr<rask_result_info> Result(spec_udata* udata, std::uint64_t id = 9, std::uint32_t flags = 0,
                                                float confidence = 90.0f, const wchar_t* text = L"AB123")
{
    auto r = std::make_unique<rask_result_info>();
    std::memset(r.get(), 0, sizeof(rask_result_info));
    r->kind = RASK_RESULT_INFO_KIND;
    r->spec.udata = udata;
    r->spec.track_id = id;
    r->spec.flags = flags;
    r->spec.confidence = confidence;
    r->spec.template_code = 276u << 20;
    std::wcsncpy(r->spec.text, text, RASK_RESULT_TEXT_LEN);
    return r;
}

// --- frames and the adapter ---------------------------------------------------

constexpr std::uint16_t kWidth = 640;
constexpr std::uint16_t kHeight = 360;
constexpr std::uint64_t kT0 = 1000000;    // first frame, µs
constexpr std::uint64_t kPeriod = 40000;  // 25 frames/s

// A kWidth x kHeight grey frame, made like a camera frame with the frame
// factory, so that it carries a recogniser image.
inline blob_ptr GreyFrame(std::uint64_t ts)
{
    destroyable_ptr<Tarvo::destroyable_like> owner(Tarvo::Support::BlobCreateVideoFrameFactory());
    auto* factory = static_cast<Tarvo::video_frame_factory_like*>(owner->queryLike("video_frame_factory_like"));
    destroyable_ptr<Tarvo::blob_builder_like> builder(factory->createPlanarVideoFrameBuilder(ts, "cam", "FRAME/GREY"));
    auto* luma = static_cast<Tarvo::planar_y_video_frame_builder_like*>(
        builder->queryLike("planar_y_video_frame_builder_like"));
    EXPECT_EQ(luma->setupLuma(kWidth, kHeight), 0);
    std::uint16_t stride = 0;
    std::uint8_t* pixels = luma->allocBufferY(&stride);
    EXPECT_NE(pixels, nullptr);
    if (pixels != nullptr)
        std::memset(pixels, 128, std::size_t{stride} * kHeight);
    return blob_ptr::adopt(builder->build());
}

// The adapter's settings as a unit with scene and track events would give
// them, for kWidth x kHeight frames; tracks close after 1 s unseen.
inline engine_conf AdapterConf()
{
    engine_conf conf;
    conf.lost_tout = 1000000;
    conf.templates = "de";
    conf.width_res_w = kWidth;
    conf.width_res_h = kHeight;
    conf.mask.res_w = kWidth;
    conf.mask.res_h = kHeight;
    conf.scene_event = true;
    conf.track_event = true;
    return conf;
}

// What one analysis call gave.
struct call_results {
    engine_scenes scenes;
    engine_tracks tracks;
    std::uint64_t min_ts = kAllOnes;
    std::uint64_t max_ts = 0;
};

// The frame is opened as the unit opens it; `flush` asks for a flush with it.
inline call_results Analyze(engine_like& adapter, Tarvo::blob_like* frame, bool flush = false)
{
    const frame_view view = OpenFrame(frame);
    engine_results got = flush ? adapter.flush(view) : adapter.analyze(view);
    call_results r;
    r.scenes = std::move(got.scenes);
    r.tracks = std::move(got.tracks);
    if (got.span) {
        r.min_ts = got.span->first;
        r.max_ts = got.span->last;
    }
    return r;
}

// A vehicle driving a plate of the text across the frame from `from` on.
inline rask_script_vehicle Vehicle(const char* text, std::uint64_t from, double x0, double y0, double x1, double y1,
                                   std::uint64_t duration = 2000000)
{
    rask_script_vehicle v{};
    v.text = text;
    v.from_ts = from;
    v.start[0] = x0;
    v.start[1] = y0;
    v.end[0] = x1;
    v.end[1] = y1;
    v.duration = duration;
    v.width[0] = 44;
    v.width[1] = 64;
    v.confidence = 0.98f;
    v.template_code = RaskControlTemplateCode("de");
    return v;
}

inline void AddVehicle(const rask_script_vehicle& v)
{
    char text[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error error{0, 0, sizeof text, text};
    ASSERT_EQ(RaskControlScriptAddVehicle(&v, &error), 0) << text;
}

// A plate 50 px wide at (x, y) (its top left corner), read with `confidence`
// for every character.
inline void AddPlate(std::uint64_t ts, const char* text, double x, double y, float confidence = 0.98f)
{
    rask_script_plate p{};
    p.text = text;
    const double quad[8] = {x, y, x + 50, y, x + 50, y + 11, x, y + 11};
    std::memcpy(p.quad, quad, sizeof quad);
    p.confidence = confidence;
    p.template_code = RaskControlTemplateCode("de");
    char message[OBEL_ERROR_TEXT_SIZE] = "";
    obel_error error{0, 0, sizeof message, message};
    ASSERT_EQ(RaskControlScriptAdd(ts, &p, &error), 0) << message;
}

// --- the leak check -------------------------------------------------------------

// Everything a test makes is counted at its start and must be back to that
// count at its end: blobs (frames and what holds them), recogniser images,
// user data, ensembles, results and fetched result records. The detection
// script and the fault points start and end empty.
class ResultsTest : public ::testing::Test {
protected:
    ResultsTest()
    {
        RaskControlScriptClear();
        RaskControlClearFaults();
    }

    ~ResultsTest() override
    {
        RaskControlScriptClear();
        RaskControlClearFaults();
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), mBlobs) << "a blob reference leaked or was lost";
        EXPECT_EQ(RaskControlLiveImages(), mImages) << "a recogniser image leaked";
        EXPECT_EQ(Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount(), mUdata) << "a user data leaked";
        EXPECT_EQ(RaskControlLiveObjects("kovens"), mEnsembles) << "an ensemble was not released";
        EXPECT_EQ(RaskControlLiveObjects("kovres"), mResults) << "a result was not released";
        EXPECT_EQ(RaskControlResultInfosHeld(), mInfos) << "a fetched result record was not given back";
        EXPECT_EQ(RaskControlLiveObjects("kov"), mRecognisers) << "a recogniser was not released";
    }

    // A new adapter for `conf` (kWidth x kHeight frames).
    std::unique_ptr<engine_like> NewAdapter(const engine_conf& conf = AdapterConf())
    {
        auto adapter = Tarvo::Support::AnprUnit::Engine__Create(conf, kWidth, kHeight);
        EXPECT_NE(adapter, nullptr) << "Engine__Create failed (is TARVO_DIST_HOME the staged root?)";
        return adapter;
    }

    static const engine& AsEngine(const engine_like& adapter) { return dynamic_cast<const engine&>(adapter); }

private:
    const long mBlobs = Tarvo::Support::Internal::BlobLiveCount();
    const std::int64_t mImages = RaskControlLiveImages();
    const long mUdata = Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount();
    const std::int64_t mEnsembles = RaskControlLiveObjects("kovens");
    const std::int64_t mResults = RaskControlLiveObjects("kovres");
    const std::int64_t mInfos = RaskControlResultInfosHeld();
    const std::int64_t mRecognisers = RaskControlLiveObjects("kov");
};

} // namespace results_testing
