/*
 * Tests the blob factory, which offers one builder-creating operation per blob kind through ten
 * factory faces plus destroyable_like. Each kOperations row names an operation, the face that
 * offers it, the typed builder face its builder must answer (null for kinds that are always
 * refused) and a format it accepts. OP turns each row into a captureless function that queries the
 * face by name and calls the member. The tests check that every face answers every other face
 * name, that supported operations build blobs carrying the given timestamp, reference and format,
 * and that null texts and unsupported kinds are refused with a log line. They also check that
 * builders outlive the factory and that threads can share it.
 */
#include "blob_probe.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/buffer_builder_like.h"
#include "tarvo/face_descriptor_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory.h"
#include "tarvo/support/blob/blob_factory_create.h"

#include <plenar_testing/log_capture.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::destroyable_like;
namespace S = Tarvo::Support;

using make_fn = blob_builder_like* (*)(Tarvo::like& factory, std::uint64_t, const char*, const char*);

// One builder-creating operation of the factory, reached through its face.
struct operation {
    const char* name;       // the operation, as logged
    const char* face;       // the factory interface that offers it
    const char* builder;    // the typed builder name its builder answers, or null when unsupported
    const char* format;     // a format it accepts
    // The captureless lambda made by OP. It receives the factory, timestamp, reference and format.
    make_fn make;
};

// Looks up the operation's face by its name and calls the member through a pointer-to-member, so
// one template serves every operation whatever face it sits on.
template <class Face, blob_builder_like* (Face::*Op)(std::uint64_t, const char*, const char*)>
blob_builder_like* call(Tarvo::like& factory, std::uint64_t ts, const char* ref, const char* format, const char* face)
{
    auto* f = static_cast<Face*>(factory.queryLike(face));
    return (f->*Op)(ts, ref, format);
}

// NAME and FACE are stringized to give the logged operation name and the face name to query. The
// lambda captures nothing, so it converts to make_fn.
#define OP(NAME, FACE, BUILDER, FORMAT)                                                                \
    operation                                                                                          \
    {                                                                                                  \
        #NAME, #FACE, BUILDER, FORMAT, [](Tarvo::like& f, std::uint64_t ts, const char* r, const char* fm) { \
            return call<Tarvo::FACE, &Tarvo::FACE::NAME>(f, ts, r, fm, #FACE);                         \
        }                                                                                              \
    }

// Three face-track operations have a null builder. The factory refuses them for every format:
// UnsupportedFaceKindsAlwaysRefuse checks this, and the build tests skip them.
const operation kOperations[] = {
    OP(createPlanarVideoFrameBuilder, video_frame_factory_like, "planar_y_video_frame_builder_like", "FRAME/GREY"),
    OP(createPlanarVideoFrameBuilder2, video_frame_factory_like, "planar_y_uv_video_frame_builder_like", "FRAME/NV12"),
    OP(createPlanarVideoFrameBuilder3, video_frame_factory_like, "planar_y_u_v_video_frame_builder_like", "FRAME/I420"),
    OP(createBgrFrameBuilder, video_frame_factory_like, "bgr_frame_builder_like", "FRAME/BGR"),
    OP(createMmrTrackBuilder, mmr_track_factory_like, "mmr_track_builder_like", "MMR/TRACK"),
    OP(createWagaEventBuilder, waga_event_factory_like, "waga_event_builder_like", "WAGA"),
    OP(createSpeedcamTrackBuilder, speedcam_track_factory_like, "speedcam_track_builder_like", "SPEED"),
    OP(createFaceSceneBuilder, face_scene_factory_like, "face_scene_builder_like", "FACE/SCENE"),
    OP(createFaceDescriptorBuilder, face_track_factory_like, "face_descriptor_builder_like", "FACE/DESC"),
    OP(createFaceAttributesBuilder, face_track_factory_like, nullptr, "FACE/ATTR"),
    OP(createFaceDemographicsBuilder, face_track_factory_like, nullptr, "FACE/DEMO"),
    OP(createFaceEmotionsBuilder, face_track_factory_like, nullptr, "FACE/EMO"),
    OP(createFaceTrackBuilder, face_track_factory_like, "face_track_builder_like", "FACE/TRACK"),
    OP(createWantedTrackBuilder, wanted_track_factory_like, "wanted_track_builder_like", "WANTED"),
    OP(createGpioSceneBuilder, gpio_scene_factory_like, "gpio_scene_builder_like", "GPIO"),
    OP(createBlobListBuilder, blob_list_factory_like, "blob_list_builder_like", "LIST"),
    OP(createBufferBuilder, buffer_factory_like, "buffer_builder_like", "BUFFER"),
};

#undef OP

// The order must match the expected array in ElevenFacesAndLike, which is compared by index.
// destroyable_like comes last.
const char* const kFaceNames[] = {
    "video_frame_factory_like", "mmr_track_factory_like",  "waga_event_factory_like",
    "speedcam_track_factory_like", "face_scene_factory_like", "face_track_factory_like",
    "wanted_track_factory_like", "gpio_scene_factory_like", "blob_list_factory_like",
    "buffer_factory_like",        "destroyable_like",
};

using factory_ptr = destroyable_ptr<destroyable_like>;

class BlobFactory : public BlobTest {
protected:
    // Each test starts from a factory made by the video-frame entry point.
    // NineEntryPointsMakeTheSameFactory shows the other entry points give factories answering the
    // same faces.
    factory_ptr factory{S::BlobCreateVideoFrameFactory()};
};


TEST_F(BlobFactory, NineEntryPointsMakeTheSameFactory)
{
    using entry = destroyable_like* (*)();
    // blob_list_factory_like has no entry point in this list, yet every factory made here must
    // still answer that face.
    const entry entries[] = {
        S::BlobCreateVideoFrameFactory, S::BlobCreateMmrTrackFactory,   S::BlobCreateWagaEventFactory,
        S::BlobCreateSpeedcamTrackFactory, S::BlobCreateFaceSceneFactory, S::BlobCreateFaceTrackFactory,
        S::BlobCreateWantedTrackactory, S::BlobCreateGpioSceneFactory,  S::BlobCreateBufferFactory,
    };
    for (entry create : entries) {
        factory_ptr made(create());
        ASSERT_TRUE(made);
        // destroyable_like must return exactly the pointer the entry point returned, so destroying
        // through either pointer destroys the same object.
        EXPECT_EQ(made->queryLike("destroyable_like"), made.get());
        for (const char* name : kFaceNames)
            EXPECT_NE(made->queryLike(name), nullptr) << name;
    }
}

TEST_F(BlobFactory, ElevenFacesAndLike)
{
    // The factory is held as destroyable_like, so the cast goes through that type down to the
    // concrete class. The compiler can then compute each face pointer for comparison.
    auto* concrete = static_cast<S::Internal::blob_factory*>(static_cast<destroyable_like*>(factory.get()));
    const void* expected[] = {
        static_cast<Tarvo::video_frame_factory_like*>(concrete),
        static_cast<Tarvo::mmr_track_factory_like*>(concrete),
        static_cast<Tarvo::waga_event_factory_like*>(concrete),
        static_cast<Tarvo::speedcam_track_factory_like*>(concrete),
        static_cast<Tarvo::face_scene_factory_like*>(concrete),
        static_cast<Tarvo::face_track_factory_like*>(concrete),
        static_cast<Tarvo::wanted_track_factory_like*>(concrete),
        static_cast<Tarvo::gpio_scene_factory_like*>(concrete),
        static_cast<Tarvo::blob_list_factory_like*>(concrete),
        static_cast<Tarvo::buffer_factory_like*>(concrete),
        static_cast<destroyable_like*>(concrete),
    };
    // Every face answers every name the same way.
    for (const char* via : kFaceNames) {
        // Whichever face the lookup starts from, every name must resolve to the same pointer as
        // the direct cast, for both const and mutable lookups. "like" resolves to expected[0], the
        // video-frame face.
        auto* face = static_cast<Tarvo::like*>(factory->queryLike(via));
        ASSERT_NE(face, nullptr) << via;
        for (std::size_t i = 0; i < std::size(kFaceNames); ++i) {
            EXPECT_EQ(face->queryLike(kFaceNames[i]), expected[i]) << via << " -> " << kFaceNames[i];
            EXPECT_EQ(face->queryConstLike(kFaceNames[i]), expected[i]) << via << " -> " << kFaceNames[i];
        }
        EXPECT_EQ(face->queryLike("like"), expected[0]) << via;
        // Null, a name with different case, a non-factory face and an upper-cased face name must
        // all return null.
        for (const char* wrong : {static_cast<const char*>(nullptr), "Like", "blob_like", "MMR_TRACK_FACTORY_LIKE"})
            EXPECT_EQ(face->queryLike(wrong), nullptr) << via;
    }
}

TEST_F(BlobFactory, EveryOperationMakesItsBuilderWithTheTexts)
{
    for (const auto& op : kOperations) {
        if (op.builder == nullptr)
            continue;
        // The values 1234 and "ref-x" are checked on the built blob further down.
        destroyable_ptr<blob_builder_like> builder(op.make(*factory, 1234, "ref-x", op.format));
        ASSERT_TRUE(builder) << op.name;
        // Both base faces of a builder must point at the builder object itself.
        EXPECT_EQ(builder->queryLike("blob_builder_like"), builder.get()) << op.name;
        EXPECT_EQ(builder->queryLike("destroyable_like"), builder.get()) << op.name;
        void* typed = builder->queryLike(op.builder);
        EXPECT_NE(typed, nullptr) << op.name;
        if (std::string(op.name).find("Frame") != std::string::npos)
            continue; // frames need their geometry before build(); their own tests cover that
        // The builder's "like" must resolve to its typed face, the same pointer as typed.
        EXPECT_EQ(builder->queryLike("like"), typed) << op.name;
        blob_ptr built = own(builder->build());
        ASSERT_TRUE(built) << op.name;
        EXPECT_EQ(built->getTs(), 1234u) << op.name;
        EXPECT_STREQ(built->getRef(), "ref-x") << op.name;
        EXPECT_STREQ(built->getFormat(), op.format) << op.name;
        // The reader is released through destroyable_ptr at the end of each iteration.
        destroyable_ptr<Tarvo::blob_reader_like> reader(built->createReader());
        EXPECT_TRUE(reader) << op.name;
    }
}

// A null reference or format text used to reach std::string's constructor
// and throw std::logic_error across the factory interface. It is refused.
TEST_F(BlobFactory, NullTextsAreRefusedWithoutThrowing)
{
    // This also runs the always-refused operations, which shows the null checks happen before any
    // format check.
    for (const auto& op : kOperations) {
        struct row {
            const char* ref;
            const char* format;
            const char* message;
        };
        // When both texts are null, only aRef is logged, because the reference is checked first.
        for (const row r : {row{nullptr, op.format, "fail: kS_INVALID_PARAMS (aRef)"},
                            row{"ref", nullptr, "fail: kS_INVALID_PARAMS (aFormat)"},
                            row{nullptr, nullptr, "fail: kS_INVALID_PARAMS (aRef)"}}) {
            plenar_testing::log_capture log;
            blob_builder_like* builder = nullptr;
            // EXPECT_NO_THROW confirms that no exception escapes through the factory interface.
            EXPECT_NO_THROW(builder = op.make(*factory, 1, r.ref, r.format)) << op.name;
            EXPECT_EQ(builder, nullptr) << op.name;
            EXPECT_TRUE(log.has(1, op.name, r.message)) << op.name << "\n" << log.dump();
        }
    }
}

TEST_F(BlobFactory, UnsupportedFaceKindsAlwaysRefuse)
{
    for (const auto& op : kOperations) {
        if (op.builder != nullptr)
            continue;
        // The refused operations reject their own format, an empty format and another kind's
        // format. The log quotes the format as given, so an empty one appears as "(format:)".
        for (const char* format : {"FACE/EMO", "", "MMR/TRACK"}) {
            plenar_testing::log_capture log;
            EXPECT_EQ(op.make(*factory, 1, "r", format), nullptr) << op.name;
            EXPECT_TRUE(log.has(1, op.name, std::string("fail: kS_UNSUPPORTED (format:") + format + ")"))
                << log.dump();
        }
    }
}

TEST_F(BlobFactory, FrameFormatsAreCheckedByTheFrameOperations)
{
    plenar_testing::log_capture log;
    auto* frames = face<Tarvo::video_frame_factory_like>(factory.get(), "video_frame_factory_like");
    // Each frame operation checks the format against its own layout. A format that is valid for a
    // different frame layout is still refused.
    EXPECT_EQ(frames->createPlanarVideoFrameBuilder3(1, "r", "FRAME/BGR"), nullptr);
    EXPECT_EQ(frames->createBgrFrameBuilder(1, "r", "FRAME/I420"), nullptr);
    EXPECT_TRUE(log.has(1, "createPlanarVideoFrameBuilder3", "fail: kS_UNSUPPORTED (format:FRAME/BGR)")) << log.dump();
    EXPECT_TRUE(log.has(1, "createBgrFrameBuilder", "fail: kS_UNSUPPORTED (format:FRAME/I420)")) << log.dump();
}

TEST_F(BlobFactory, BuildersOutliveTheFactory)
{
    auto* lists = face<Tarvo::blob_list_factory_like>(factory.get(), "blob_list_factory_like");
    // An empty reference text is accepted.
    destroyable_ptr<blob_builder_like> builder(lists->createBlobListBuilder(5, "", "LIST"));
    // The factory is destroyed before build, so a builder must not depend on the factory staying
    // alive.
    factory.reset();
    blob_ptr list = own(builder->build());
    EXPECT_STREQ(list->getFormat(), "LIST");
}

// The factory has no state: the media thread and unit threads use one
// factory at once.
TEST_F(BlobFactory, ThreadsShareOneFactory)
{
    std::vector<const operation*> buildable;
    for (const auto& op : kOperations) {
        // Only operations whose builders can build with no further setup take part; frames and
        // refused kinds are left out.
        if (op.builder != nullptr && std::string(op.name).find("Frame") == std::string::npos)
            buildable.push_back(&op);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < 500; ++i) {
                // (t + i) % size spreads the work so the four threads start on different
                // operations. For example, thread 2 at i = 0 uses buildable[2], and the loop index
                // doubles as the timestamp.
                const operation& op = *buildable[(t + i) % buildable.size()];
                destroyable_ptr<blob_builder_like> builder(op.make(*factory, i, "r", op.format));
                ASSERT_TRUE(builder);
                blob_ptr built = own(builder->build());
                ASSERT_STREQ(built->getFormat(), op.format);
            }
        });
    }
    for (auto& t : threads)
        t.join();
}

} // namespace
