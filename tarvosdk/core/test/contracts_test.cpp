// The framework and host interfaces are called by slot from other libraries,
// so their shape is checked here: every interface is abstract, holds nothing
// but its vtable pointer, cannot be deleted through, and declares its
// operations in the slot order peers rely on. A trivial object implementing
// all of them proves they can be implemented together.
#include "plenar_testing/vtable_slot.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/host/alarm_consumer_like.h"
#include "tarvo/host/alarm_log_like.h"
#include "tarvo/host/alarm_producer_like.h"
#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/live_media_source_like.h"
#include "tarvo/host/media_consumer_like.h"
#include "tarvo/host/media_server_like.h"
#include "tarvo/host/media_source_handler_like.h"
#include "tarvo/host/media_source_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/scene_consumer_like.h"
#include "tarvo/status.h"
#include "tarvo/support/query_faces.h"
#include "tarvo/track_consumer_like.h"
#include "tarvo/tx_pad_provider_like.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace Tarvo;

using plenar_testing::ExpectSlots;
using plenar_testing::kIsInterface;
using plenar_testing::SlotOf;

// Each face that everything implements below is checked, so a face that gains a data member or
// becomes deletable through fails the build rather than a test.
static_assert(kIsInterface<track_consumer_like>);
static_assert(kIsInterface<scene_consumer_like>);
static_assert(kIsInterface<anpr_track_producer_like>);
static_assert(kIsInterface<rx_pad_provider_like>);
static_assert(kIsInterface<tx_pad_provider_like>);
static_assert(kIsInterface<unit_handler_like>);
static_assert(kIsInterface<async_action_handler_like>);
static_assert(kIsInterface<media_server_like>);
static_assert(kIsInterface<media_source_like>);
static_assert(kIsInterface<live_media_source_like>);
static_assert(kIsInterface<media_consumer_like>);
static_assert(kIsInterface<media_source_handler_like>);
static_assert(kIsInterface<alarm_producer_like>);
static_assert(kIsInterface<alarm_consumer_like>);
static_assert(kIsInterface<alarm_log_like>);
// media_source_like must also be a destroyable_like; its slot list below places destroy at slot 2,
// ahead of startup and shutdown.
static_assert(std::is_base_of_v<destroyable_like, media_source_like>);

TEST(Contracts, FrameworkSlotOrder)
{
    // Each row pairs a member with the vtable index it must occupy. like's two query operations
    // hold 0 and 1, so every face listed here starts its own operations at 2.
    ExpectSlots({
        SLOT(like, queryConstLike, 0),
        SLOT(like, queryLike, 1),
        SLOT(track_consumer_like, onTrack, 2),
        SLOT(scene_consumer_like, onScene, 2),
        SLOT(anpr_track_producer_like, setupAnprTrackProducer, 2),
        SLOT(rx_pad_provider_like, link, 2),
        SLOT(tx_pad_provider_like, getTxPads, 2),
    });
}

TEST(Contracts, HandlerSlotOrder)
{
    // A face with several operations keeps them in consecutive slots in declaration order;
    // swapping onUnitStopped and onUnitFailed, for example, would move both and fail this test.
    ExpectSlots({
        SLOT(unit_handler_like, onUnitStarted, 2),
        SLOT(unit_handler_like, onUnitStopped, 3),
        SLOT(unit_handler_like, onUnitFailed, 4),
        SLOT(async_action_handler_like, onActionDone, 2),
    });
}

TEST(Contracts, MediaSlotOrder)
{
    // Numbers restart at 2 for each face, because slots count within one face's vtable and not
    // across an object implementing many faces.
    ExpectSlots({
        SLOT(media_server_like, createMediaSource, 2),
        SLOT(media_source_like, destroy, 2),
        SLOT(media_source_like, startup, 3),
        SLOT(media_source_like, shutdown, 4),
        SLOT(live_media_source_like, setMediaConsumer, 2),
        SLOT(media_consumer_like, onMediaBlob, 2),
        SLOT(media_source_handler_like, onMediaStartupDone, 2),
        SLOT(media_source_handler_like, onMediaStartupFail, 3),
        SLOT(media_source_handler_like, onMediaHangUp, 4),
        SLOT(media_source_handler_like, onMediaShutdown, 5),
    });
}

TEST(Contracts, AlarmSlotOrder)
{
    ExpectSlots({
        SLOT(alarm_producer_like, setupAlarmConsumer, 2),
        SLOT(alarm_consumer_like, onAlarm, 2),
        SLOT(alarm_log_like, openAlarm, 2),
        SLOT(alarm_log_like, closeAlarm, 3),
    });
}

// One object with every face, recording the operations called on it.
class everything final : public track_consumer_like,
                         public scene_consumer_like,
                         public anpr_track_producer_like,
                         public rx_pad_provider_like,
                         public tx_pad_provider_like,
                         public unit_handler_like,
                         public async_action_handler_like,
                         public media_server_like,
                         public media_source_like,
                         public live_media_source_like,
                         public media_consumer_like,
                         public media_source_handler_like,
                         public alarm_producer_like,
                         public alarm_consumer_like,
                         public alarm_log_like {
public:
    // Each operation appends its name, plus the status, reason or text it received, so a test can
    // compare the exact sequence of calls that reached this object.
    std::vector<std::string> calls;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void onTrack(blob_like*) override { calls.push_back("onTrack"); }
    void onScene(blob_like*) override { calls.push_back("onScene"); }
    // Operations returning bool go through record, which logs the name and reports success.
    bool setupAnprTrackProducer(track_consumer_like*) override { return record("setupAnprTrackProducer"); }
    bool link(set_like*) override { return record("link"); }
    // The comma operator records first and then yields nullptr, so no pad set is offered.
    set_like* getTxPads() override { return record("getTxPads"), nullptr; }
    void onUnitStarted(like*) override { calls.push_back("onUnitStarted"); }
    void onUnitStopped(like*) override { calls.push_back("onUnitStopped"); }
    void onUnitFailed(like*, int status) override { calls.push_back("onUnitFailed " + std::to_string(status)); }
    void onActionDone(like*, async_result_like*) override { calls.push_back("onActionDone"); }
    // Returns this, so the created source is the same object; the tests rely on that to reach the
    // other faces through queryLike.
    media_source_like* createMediaSource(video_frame_factory_like*) override { return record("createMediaSource"), this; }
    void destroy() override { calls.push_back("destroy"); }
    void startup(media_source_handler_like*) override { calls.push_back("startup"); }
    void shutdown() override { calls.push_back("shutdown"); }
    void setMediaConsumer(media_consumer_like*) override { calls.push_back("setMediaConsumer"); }
    void onMediaBlob(blob_like*) override { calls.push_back("onMediaBlob"); }
    void onMediaStartupDone(like*) override { calls.push_back("onMediaStartupDone"); }
    void onMediaStartupFail(like*, int reason) override { calls.push_back("onMediaStartupFail " + std::to_string(reason)); }
    void onMediaHangUp(like*) override { calls.push_back("onMediaHangUp"); }
    void onMediaShutdown(like*) override { calls.push_back("onMediaShutdown"); }
    bool setupAlarmConsumer(alarm_consumer_like*) override { return record("setupAlarmConsumer"); }
    void onAlarm(const char* text) override { calls.push_back(std::string("onAlarm ") + text); }
    void openAlarm(const char* text) override { calls.push_back(std::string("openAlarm ") + text); }
    void closeAlarm(const char* text) override { calls.push_back(std::string("closeAlarm ") + text); }

private:
    bool record(const char* op)
    {
        calls.push_back(op);
        return true;
    }
};

using Support::face_entry;
using Support::face_of;
// Maps query names to faces. "like" resolves to the track_consumer_like base, so every face asking
// for "like" gets one common address, which SourceFacesAnswerFromAnyFace compares.
constexpr face_entry<everything> kEverythingFaces[] = {
    {"media_source_like", &face_of<everything, media_source_like>},
    {"live_media_source_like", &face_of<everything, live_media_source_like>},
    {"media_source_handler_like", &face_of<everything, media_source_handler_like>},
    {"unit_handler_like", &face_of<everything, unit_handler_like>},
    {"like", &face_of<everything, track_consumer_like>},
};

const void* everything::queryConstLike(const char* name) const
{
    // Both query operations share kEverythingFaces, so const and mutable lookups resolve the same
    // names.
    return Support::QueryFaces(this, name, kEverythingFaces);
}

void* everything::queryLike(const char* name)
{
    return Support::QueryFacesMutable(this, name, kEverythingFaces);
}

// An independent host calls by slot number through the raw vtable; doing the
// same here checks that SlotOf reads member pointers the way the ABI lays
// them out.
template <class I, class... Args>
void CallSlot(I* face, std::size_t slot, Args... args)
{
    using fn = void (*)(I*, Args...);
    // Reads the vtable pointer from the first word of the face object, the only data an interface
    // holds.
    void* const* vtable = *reinterpret_cast<void* const* const*>(face);
    // Calls the entry as a free function with the face as its first argument, as a host calling by
    // slot does; fn returns void, and each slot called this way in this test belongs to a void
    // operation.
    reinterpret_cast<fn>(vtable[slot])(face, args...);
}

TEST(Contracts, CallsBySlotReachTheNamedOperations)
{
    everything object;
    // Each static_cast picks one base subobject of everything, and CallSlot reads that subobject's
    // vtable.
    auto* handler = static_cast<unit_handler_like*>(&object);
    auto* source = static_cast<media_source_like*>(&object);
    auto* notices = static_cast<media_source_handler_like*>(&object);
    auto* log = static_cast<alarm_log_like*>(&object);

    // SlotOf derives the index from the member pointer, so an index that disagreed with the ABI
    // layout would land on another override and show up as a wrong entry in calls.
    CallSlot(handler, SlotOf(&unit_handler_like::onUnitFailed), static_cast<like*>(nullptr), kS_INVALID_OPERATION);
    CallSlot(source, SlotOf(&media_source_like::shutdown));
    CallSlot(notices, SlotOf(&media_source_handler_like::onMediaStartupFail), static_cast<like*>(nullptr), 42);
    // The literal decays to const char*, matching closeAlarm's parameter, so the argument is
    // forwarded unchanged.
    CallSlot(log, SlotOf(&alarm_log_like::closeAlarm), "A");

    EXPECT_EQ(object.calls, (std::vector<std::string>{"onUnitFailed 7", "shutdown", "onMediaStartupFail 42", "closeAlarm A"}));
}

TEST(Contracts, SourceFacesAnswerFromAnyFace)
{
    everything object;
    // The explicit cast fixes the path to like through media_server_like among everything's bases.
    like* viaServer = static_cast<media_server_like*>(&object);
    // createMediaSource hands back the object itself, seen through its media_source_like face.
    media_source_like* source = static_cast<media_server_like*>(viaServer)->createMediaSource(nullptr);
    ASSERT_NE(source, nullptr);
    // The live face is found by name from the source face, not by a cast.
    auto* live = static_cast<live_media_source_like*>(source->queryLike("live_media_source_like"));
    ASSERT_NE(live, nullptr);
    live->setMediaConsumer(nullptr);
    source->startup(nullptr);
    // Both calls resolve "like" to the same track_consumer_like base, so the addresses match
    // although the callers are different subobjects.
    EXPECT_EQ(source->queryLike("like"), viaServer->queryLike("like"));
    // A null name finds no face and yields null.
    EXPECT_EQ(source->queryLike(nullptr), nullptr);
    source->destroy();
    // Queries are not recorded, so only the four operations appear, in the order they were called.
    EXPECT_EQ(object.calls, (std::vector<std::string>{"createMediaSource", "setMediaConsumer", "startup", "destroy"}));
}

} // namespace
