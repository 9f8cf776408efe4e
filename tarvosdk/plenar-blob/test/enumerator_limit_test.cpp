// Sets enumerated with an 8-bit position (255 standing before the first
// entry) cannot tell more than 254 entries apart from "before the first" and
// "past the end": an enumerator over 256 entries used to hand out entry 255
// and then wrap back to entry 0 forever. Builders refuse entries past 254
// with kS_FAILED; ordinary sizes are unaffected.
#include "blob_probe.h"

#include "tarvo/face_scene_like.h"
#include "tarvo/gpio_scene_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/wanted_track_like.h"

#include <plenar_testing/log_capture.h>

#include <functional>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;

// One builder type per row: its label, the log text expected once for each refused push, how to
// make its builder from the factory, and how to push entry i, returning the status code.
struct kind {
    const char* name;
    const char* fullMessage;
    std::function<Tarvo::blob_builder_like*(Tarvo::like&)> create;
    std::function<int(Tarvo::blob_builder_like*, int)> push;
    // Entries enumerated, following getCurrent() to check each is the one
    // pushed at that index.
    std::function<int(Tarvo::blob_like*)> enumerate;
};

// Takes ownership of the enumerator and counts entries while check accepts each one; the seen <=
// 1000 guard stops an enumerator that wraps around. Returns -1 on a wrong entry, -2 when a further
// moveNext succeeds or getCurrent is not null after the end, and otherwise the count.
template <class Enumerator, class Check>
int walk(Enumerator* e, Check check)
{
    destroyable_ptr<Enumerator> owner(e);
    int seen = 0;
    while (seen <= 1000 && e->moveNext()) {
        if (!check(e->getCurrent(), seen))
            return -1;
        ++seen;
    }
    if (e->moveNext() || e->getCurrent() != nullptr)
        return -2; // did not stay past the end
    return seen;
}

// Each kind marks entry i with its index: face items by id, wanted matches by match distance, gpio
// inputs by the index as ref text. An enumerator that wrapped back to entry 0 therefore fails the
// check.
const kind kKinds[] = {
    {"face scene", "fail: kS_FAILED (scene full, 254 items)",
     [](Tarvo::like& f) {
         return face<Tarvo::face_scene_factory_like>(&f, "face_scene_factory_like")->createFaceSceneBuilder(1, "", "F");
     },
     [](blob_builder_like* b, int i) {
         return face<Tarvo::face_scene_builder_like>(b, "face_scene_builder_like")
             ->putSceneItem(static_cast<std::uint64_t>(i), Tarvo::rect2_i16{}, 0.5f);
     },
     [](Tarvo::blob_like* blob) {
         auto* r = face<Tarvo::face_scene_reader_like>(blob->createReader(), "face_scene_reader_like");
         return walk(r->getItems(), [](Tarvo::face_scene_item_like* item, int i) {
             return item != nullptr && item->getId() == static_cast<std::uint64_t>(i);
         });
     }},
    {"wanted track", "fail: kS_FAILED (match set full, 254 matches)",
     [](Tarvo::like& f) {
         return face<Tarvo::wanted_track_factory_like>(&f, "wanted_track_factory_like")
             ->createWantedTrackBuilder(1, "", "W");
     },
     [](blob_builder_like* b, int i) {
         return face<Tarvo::wanted_track_builder_like>(b, "wanted_track_builder_like")
             ->putWantedMatch(L"X", static_cast<std::uint8_t>(i));
     },
     [](Tarvo::blob_like* blob) {
         auto* r = face<Tarvo::wanted_track_reader_like>(blob->createReader(), "wanted_track_reader_like");
         return walk(r->getListMatches(), [](Tarvo::wanted_match_like* m, int i) {
             return m != nullptr && m->getMatchDist() == static_cast<std::uint8_t>(i);
         });
     }},
    {"gpio scene", "fail: kS_FAILED (scene full, 254 inputs)",
     [](Tarvo::like& f) {
         return face<Tarvo::gpio_scene_factory_like>(&f, "gpio_scene_factory_like")->createGpioSceneBuilder(1, "", "G");
     },
     [](blob_builder_like* b, int i) {
         return face<Tarvo::gpio_scene_builder_like>(b, "gpio_scene_builder_like")
             ->setupGpioSceneInput(std::to_string(i).c_str(), i % 2 == 0);
     },
     [](Tarvo::blob_like* blob) {
         auto* r = face<Tarvo::gpio_scene_reader_like>(blob->createReader(), "gpio_scene_reader_like");
         return walk(r->getInputs(), [](Tarvo::gpio_scene_input_like* in, int i) {
             return in != nullptr && std::to_string(i) == in->getRef();
         });
     }},
};

using EnumeratorLimit = BlobTest;

TEST_F(EnumeratorLimit, EightBitSetsHoldAtMost254Entries)
{
    // One factory from BlobCreateVideoFrameFactory serves all three kinds; each create lambda
    // queries it for its own factory name.
    destroyable_ptr<Tarvo::destroyable_like> factory(Tarvo::Support::BlobCreateVideoFrameFactory());
    struct row {
        int pushes;
        int accepted;
    };
    for (const auto& k : kKinds) {
        // 3 and 254 pushes are all accepted. 255 pushes give one kS_FAILED and 256 give two, so
        // for 256 the count stays 254 and two log lines are expected.
        for (const row r : {row{3, 3}, row{254, 254}, row{255, 254}, row{256, 254}}) {
            destroyable_ptr<blob_builder_like> builder(k.create(*factory));
            ASSERT_TRUE(builder) << k.name;
            // A fresh capture per row, so its count covers only this builder's pushes.
            plenar_testing::log_capture log;
            int accepted = 0;
            for (int i = 0; i < r.pushes; ++i) {
                const int status = k.push(builder.get(), i);
                if (status == Tarvo::kS_OK)
                    ++accepted;
                else
                    EXPECT_EQ(status, Tarvo::kS_FAILED) << k.name;
            }
            EXPECT_EQ(accepted, r.accepted) << k.name << " " << r.pushes;
            EXPECT_EQ(log.countContaining(k.fullMessage), static_cast<std::size_t>(r.pushes - r.accepted))
                << log.dump();
            blob_ptr blob = own(builder->build());
            // The enumeration must give exactly the accepted count, with no -1 or -2 from walk.
            EXPECT_EQ(k.enumerate(blob.get()), r.accepted) << k.name << " " << r.pushes;
        }
    }
}

} // namespace
