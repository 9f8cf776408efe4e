// A small plate engine for the tracking tests: user data, user-data
// functions and tracking callbacks that do what a plate engine does with
// them (keep the frame, collect observations, merge lists, swap frames),
// count every call and every reference, and a session that opens a
// recogniser, feeds it images and reads the ensembles the way the engine
// does (batches of 128, one fetch and one destroy per result, then release).
//
// Frames and user data are plain counted records here, so a test can see
// that every reference the library took was given back. The callbacks reach
// the probe of their thread (callbacks run on the thread that processes),
// so recognisers on several threads each have a probe of their own.
#pragma once

#include "obel_test_support.h"

#include "rask/kov.h"
#include "rask/obel.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tracking_testing {

using namespace obel_testing;

struct test_frame {
    uint64_t ts = 0;
    int refs = 1;
};

struct observation {
    uint64_t ts = 0;
    uint64_t id = 0;
    std::wstring text;
    double quad[8] = {};
};

struct test_udata {
    int refs = 1;
    test_frame* frame = nullptr;
    std::vector<observation> primary;
};

// What a test reads of one result of an ensemble (copied while the ensemble
// was held).
struct result_view {
    uint64_t id = 0;
    uint32_t flags = 0;
    std::wstring text;
    float confidence = 0;
    uint32_t templateCode = 0;
    uint64_t charCount = 0;
    float firstCharConfidence = 0;
    double quad[8] = {};
    int32_t vehicle[4] = {};
    uint64_t bestTs = 0;
    bool hasUdata = false;
    uint64_t frameTs = 0;                  // the user data's (best) frame
    std::vector<observation> observations; // the user data's list

    bool ended() const { return (flags & RASK_RESULT_F_ENDED) != 0; }
};

class tracking_probe {
public:
    tracking_probe() { Current() = this; }
    ~tracking_probe() { Current() = nullptr; }
    tracking_probe(const tracking_probe&) = delete;
    tracking_probe& operator=(const tracking_probe&) = delete;

    static tracking_probe*& Current()
    {
        static thread_local tracking_probe* probe = nullptr;
        return probe;
    }

    test_frame* newFrame(uint64_t ts)
    {
        frames.push_back(std::make_unique<test_frame>());
        frames.back()->ts = ts;
        return frames.back().get();
    }

    // User data for a frame, as the engine makes it for each image: one
    // reference for the engine, one frame reference.
    test_udata* newUdata(test_frame* frame)
    {
        auto* ud = new test_udata;
        ud->frame = frame;
        ++frame->refs;
        ++liveUdata;
        return ud;
    }

    static void DropFrame(test_frame* frame) { --frame->refs; }

    static int64_t Duplicate(const rask_ucontext* src, rask_ucontext* dst, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.duplicates;
        *dst = *src;
        dst->udata = p.newUdata(static_cast<test_udata*>(src->udata)->frame);
        return 0;
    }
    static int64_t Retain(void* ud, obel_error*)
    {
        ++Current()->retains;
        return ++static_cast<test_udata*>(ud)->refs;
    }
    static int16_t Release(void* ud, uint32_t, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.releases;
        auto* u = static_cast<test_udata*>(ud);
        const int left = --u->refs;
        if (left < 0)
            ADD_FAILURE() << "user data released more often than referenced";
        if (left == 0) {
            DropFrame(u->frame);
            --p.liveUdata;
            delete u;
        }
        return static_cast<int16_t>(left);
    }

    static test_udata* Of(rask_result_info* r) { return static_cast<test_udata*>(r->spec.udata); }

    static int64_t Init(rask_result_info* r, void*, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.inits;
        p.events.push_back("init:" + std::to_string(r->spec.track_id));
        if (Of(r) == nullptr)
            return 0;
        observation o;
        o.ts = Of(r)->frame->ts;
        o.id = r->spec.track_id;
        o.text = r->spec.text;
        std::copy(std::begin(r->spec.quad), std::end(r->spec.quad), o.quad);
        Of(r)->primary.push_back(o);
        return 0;
    }
    static int64_t Fini(rask_result_info* r, void*, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.finis;
        p.events.push_back("fini:" + std::to_string(r->spec.track_id));
        return 0;
    }
    static int64_t Superposition(rask_result_info* a, rask_result_info* b, void*, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.superpositions;
        p.events.push_back("superposition:" + std::to_string(a->spec.track_id));
        if (Of(a) == nullptr || Of(b) == nullptr)
            return 0;
        auto& to = Of(a)->primary;
        auto& from = Of(b)->primary;
        to.insert(to.end(), from.begin(), from.end());
        from.clear();
        return 0;
    }
    static int64_t Bestframe(rask_result_info* a, rask_result_info* b, void*, obel_error*)
    {
        tracking_probe& p = *Current();
        ++p.bestframes;
        p.events.push_back("bestframe:" + std::to_string(a->spec.track_id));
        if (Of(a) == nullptr || Of(b) == nullptr)
            return 0;
        DropFrame(Of(a)->frame);
        Of(a)->frame = Of(b)->frame;
        ++Of(a)->frame->refs;
        return 0;
    }

    // Frames whose references are not all given back yet (the test's own
    // reference counts: a test drops it when it is done with the frame).
    int framesHeld() const
    {
        int held = 0;
        for (const auto& f : frames)
            held += f->refs > 0 ? 1 : 0;
        return held;
    }

    int count(const std::string& prefix) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
            return e.rfind(prefix, 0) == 0;
        }));
    }

    std::deque<std::unique_ptr<test_frame>> frames;
    std::vector<std::string> events;
    int liveUdata = 0;
    int duplicates = 0, retains = 0, releases = 0;
    int inits = 0, finis = 0, superpositions = 0, bestframes = 0;
};

// How a session's recogniser is opened and set up.
struct session_options {
    kovprinc_open_params open = ValidOpenParams();
    uint64_t lostUs = 1000000;
    uint64_t starMax = 1;
    uint64_t withDuplicate = 1;
    const rask_image* mask = nullptr;
    const char* templates = "de ru";
};

class plate_session {
public:
    explicit plate_session(tracking_probe& probe, const session_options& options = {})
        : mProbe(probe)
    {
        error_record error;
        handle = Open(options.open, &error.record);
        EXPECT_NE(handle, nullptr) << error.str();
        if (handle == nullptr)
            return;
        const std::pair<uint32_t, uint64_t> params[] = {
            {PLATE_STAR_MAX, options.starMax},
            {DYNAMIC_DURATION_WITHOUT_ACCESS, options.lostUs},
            {DYNAMIC_WITH_DUPLICATE, options.withDuplicate},
            {DYNAMIC_RINIT_CALLBACK, Address(&tracking_probe::Init)},
            {DYNAMIC_RFINI_CALLBACK, Address(&tracking_probe::Fini)},
            {DYNAMIC_SUPERPOSITION_CALLBACK, Address(&tracking_probe::Superposition)},
            {DYNAMIC_BESTFRAME_CALLBACK, Address(&tracking_probe::Bestframe)},
        };
        for (const auto& [id, value] : params)
            EXPECT_EQ(SetParam(handle, id, value, &error.record), 0) << error.str();
        if (options.mask != nullptr) {
            EXPECT_EQ(SetParam(handle, IMAGE_AZONE_MASK, reinterpret_cast<uint64_t>(options.mask), &error.record), 0)
                << error.str();
        }
        EXPECT_EQ(SetStrParam(handle, SETKOVI, options.templates, 1, &error.record), 0) << error.str();
        EXPECT_EQ(Apply(handle, &error.record), 0) << error.str();
        image = RaskImageCreate(1280, 720, 8, 0);
        EXPECT_NE(image, nullptr);
    }
    ~plate_session()
    {
        if (handle != nullptr) {
            EXPECT_EQ(Release(handle), 0);
        }
        if (image != nullptr)
            RaskImageRelease(image, 0, 0);
    }
    plate_session(const plate_session&) = delete;
    plate_session& operator=(const plate_session&) = delete;

    // Hands the recogniser the image taken at `ts` as the engine does; the
    // results of the ensemble it answered. `status` receives the call's
    // result, `error` its text.
    std::vector<result_view> process(uint64_t ts, int64_t* status = nullptr, std::string* errorText = nullptr)
    {
        test_frame* frame = mProbe.newFrame(ts);
        test_udata* ud = mProbe.newUdata(frame);
        rask_ucontext context{&tracking_probe::Duplicate, &tracking_probe::Retain, &tracking_probe::Release,
                              nullptr, ud};
        rask_frame_rec record{};
        record.frame_no = mFrameNo++;
        record.ts = ts;
        obel_object_s* ensemble = nullptr;
        error_record error;
        obel_binding binding{};
        auto op = Lookup<RaskprincProcess_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_PROCESS, &binding);
        EXPECT_NE(op, nullptr);
        const int64_t result =
            op != nullptr ? op(&binding, &error.record, image, 0, 0, &context, 0, &ensemble, &record) : -1000;
        if (context.release != nullptr && context.udata != nullptr)
            context.release(context.udata, 0, nullptr);
        tracking_probe::DropFrame(frame); // the test's own frame reference
        if (status != nullptr) {
            *status = result;
        } else {
            EXPECT_GE(result, 0) << error.str();
        }
        if (errorText != nullptr)
            *errorText = error.str();
        if (result < 0) {
            EXPECT_EQ(ensemble, nullptr);
        }
        return read(ensemble);
    }

    std::vector<result_view> flush(int64_t* status = nullptr)
    {
        obel_object_s* ensemble = nullptr;
        error_record error;
        obel_binding binding{};
        auto op = Lookup<RaskprincFlush_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_FLUSH, &binding);
        EXPECT_NE(op, nullptr);
        const int64_t result = op != nullptr ? op(&binding, &error.record, 0, &ensemble) : -1000;
        if (status != nullptr) {
            *status = result;
        } else {
            EXPECT_GE(result, 0) << error.str();
        }
        return read(ensemble);
    }

    // Reads and releases `ensemble` (null: none).
    static std::vector<result_view> read(obel_object_s* ensemble)
    {
        std::vector<result_view> views;
        if (ensemble == nullptr)
            return views;
        obel_binding binding{};
        auto count = Lookup<RaskensCount_fn>(ensemble, RASKENS_IFACE, RASKENS_M_COUNT, &binding);
        EXPECT_NE(count, nullptr);
        const int64_t n = count != nullptr ? count(&binding, nullptr) : 0;
        EXPECT_GT(n, 0) << "an ensemble is answered only when it holds results";
        for (int64_t start = 0; start < n;) {
            obel_object_s* results[128] = {};
            error_record error;
            auto get = Lookup<RaskensGet_fn>(ensemble, RASKENS_IFACE, RASKENS_M_GET, &binding);
            const int64_t available = get(&binding, &error.record, start, -1, 128, results);
            EXPECT_EQ(available, n - start) << error.str();
            if (available <= 0)
                break;
            for (int64_t i = 0; i < std::min<int64_t>(available, 128); ++i)
                views.push_back(fetch(results[i]));
            start += 128;
        }
        EXPECT_EQ(Release(ensemble), 0);
        return views;
    }

    static result_view fetch(obel_object_s* result)
    {
        result_view view;
        auto info = std::make_unique<rask_result_info>();
        info->kind = RASK_RESULT_INFO_KIND;
        obel_binding binding{};
        error_record error;
        auto op = Lookup<RaskresFetchinfo_fn>(result, RASKRES_IFACE, RASKRES_M_FETCHINFO, &binding);
        EXPECT_NE(op, nullptr);
        if (op == nullptr || op(&binding, &error.record, info.get()) < 0) {
            ADD_FAILURE() << "RaskresFetchinfo: " << error.str();
            return view;
        }
        const rask_plate_info_spec& s = info->spec;
        view.id = s.track_id;
        view.flags = s.flags;
        view.text = s.text;
        view.confidence = s.confidence;
        view.templateCode = s.template_code;
        view.charCount = s.char_count;
        view.firstCharConfidence = s.chars[0].confidence;
        std::copy(std::begin(s.quad), std::end(s.quad), view.quad);
        std::copy(std::begin(s.vehicle), std::end(s.vehicle), view.vehicle);
        view.bestTs = s.best_ts;
        if (auto* ud = static_cast<test_udata*>(s.udata)) {
            view.hasUdata = true;
            view.frameTs = ud->frame->ts;
            view.observations = ud->primary;
        }
        RaskResultInfoDestroy(info.get());
        return view;
    }

    obel_object_s* handle = nullptr;
    rask_image* image = nullptr;

private:
    tracking_probe& mProbe;
    uint32_t mFrameNo = 0;
};

// A plate in the script: an axis-aligned box of `width` x `height` around
// (cx, cy).
inline rask_script_plate Plate(const char* text, double cx, double cy, double width = 60, double height = 13,
                               float confidence = 0.98f)
{
    rask_script_plate p{};
    p.text = text;
    const double l = cx - width / 2, r = cx + width / 2, t = cy - height / 2, b = cy + height / 2;
    const double quad[8] = {l, t, r, t, r, b, l, b};
    std::copy(std::begin(quad), std::end(quad), p.quad);
    p.confidence = confidence;
    p.template_code = RaskControlTemplateCode("de");
    return p;
}

inline void Script(uint64_t ts, const rask_script_plate& plate)
{
    error_record error;
    ASSERT_EQ(RaskControlScriptAdd(ts, &plate, &error.record), 0) << error.str();
}

constexpr uint64_t kFrameUs = 40000; // 25 frames per second

} // namespace tracking_testing
