/*
 * Tests the ANPR track blob that Blob__CreateAnprTrack builds from a vrp_track: its blob fields,
 * its reader, the merged observation list and time span, lookups of quad and vehicle by timestamp,
 * observation items with their plate distance, alarm names, the frame it holds, and the caps on
 * entries. Primary observations are the track's own. At creation, a secondary joins the list when
 * it is older than the first primary or shares a primary's timestamp, and at a shared timestamp
 * the heavier observation wins. Secondaries after the last primary are left out, and without
 * primaries the list is empty. TrackDirection compares the older half of the plate positions with
 * the newer half. The country getters look the template's country number up in the recognition
 * library's ISO 3166 table and log each failure.
 */
#include "anpr_blob_kit.h"

#include "tarvo/support/anpr_unit/blob/plate_direction.h"
#include "tarvo/support/anpr_unit/blob/vrpb_track_create.h"

#include "rask/iso3166.h"
#include "rask/rask_control.h"

#include <plenar_testing/log_capture.h>

#include <cstring>

namespace {

using namespace anpr_blob_testing;
using namespace Tarvo::Support::AnprUnit;
using Tarvo::alarm_enumerator_like;
using Tarvo::anpr_track_item_enumerator_like;
using Tarvo::anpr_track_item_like;
using Tarvo::anpr_track_reader_like;
using Tarvo::quad2_i16;
using Tarvo::rect2_i16;

// Every track built here has the same text, template 704 << 20, confidence 87.5, stat 5 and engine
// ref 3; only its observations vary.
vrp_track trackOf(std::vector<vrp_static> primary, std::vector<vrp_static> secondary = {})
{
    vrp_track t;
    t.text = L"AB1234C";
    t.template_code = 704u << 20;
    t.confidence = 87.5f;
    t.primary = std::move(primary);
    t.secondary = std::move(secondary);
    t.stat = 5;
    t.engine_ref = 3;
    return t;
}

// A track takes no ref string; BlobFieldsAndReader shows that getRef answers an empty string, not
// null.
blob_ptr newTrack(std::uint64_t ts, vrp_track track)
{
    return blob_ptr::adopt(Blob__CreateAnprTrack(ts, std::move(track)));
}

// Reaches the reader through createReader and the query by name, a second path beside
// embeddedReader.
anpr_track_reader_like* readerOf(const blob_ptr& track)
{
    return static_cast<anpr_track_reader_like*>(track->createReader()->queryLike("anpr_track_reader_like"));
}

// Holds what one item reports, and it compares as a whole, so each row's expectation is a plain
// list.
struct seen_observation {
    std::uint64_t ts;
    std::uint64_t id;
    std::uint8_t weight;
    friend bool operator==(const seen_observation&, const seen_observation&) = default;
};

std::ostream& operator<<(std::ostream& out, const seen_observation& o)
{
    return out << "{ts " << o.ts << ", id " << o.id << ", weight " << int(o.weight) << "}";
}

// Collects the items in enumeration order, and drain also checks two moves past the end.
std::vector<seen_observation> observationsOf(const blob_ptr& track)
{
    std::vector<seen_observation> out;
    destroyable_ptr<anpr_track_item_enumerator_like> items(readerOf(track)->getItems());
    drain(items.get(), 2, [&](std::size_t, anpr_track_item_like* o) {
        out.push_back({o->getTs(), o->getId(), o->getWeight()});
    });
    return out;
}

class AnprTrack : public ObservationTest {};

TEST_F(AnprTrack, BlobFieldsAndReader)
{
    blob_ptr track = newTrack(777, trackOf({obs(10, 1, 1)}));
    EXPECT_STREQ(track->getFormat(), "ANPR/TRACK");
    EXPECT_STREQ(track->getRef(), "");
    EXPECT_EQ(track->getTs(), 777u);
    auto* reader = embeddedReader<anpr_track_reader_like>(track.get(), "anpr_track_reader_like");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getEngineRef(), 3);
    EXPECT_EQ(reader->getStat(), 5);
    EXPECT_EQ(std::wstring(reader->getText()), L"AB1234C");
    EXPECT_EQ(reader->getTemplate(), 704u << 20);
    EXPECT_FLOAT_EQ(reader->getConfidence(), 87.5f);
    EXPECT_EQ(reader->getSize(), 1u);
}

TEST_F(AnprTrack, ObservationListMergedAtCreation)
{
    struct row {
        const char* name;
        std::vector<vrp_static> primary;
        std::vector<vrp_static> secondary;
        std::vector<seen_observation> expected;
    };
    // obs takes the timestamp, weight and id, while each expectation lists timestamp, id and
    // weight. In the first row the secondary at 20 weighs 9 against the primary's 5, so id 2
    // replaces id 1 there. The secondary at 40 lies after the last primary at 30 and is left out.
    const row rows[] = {
        {"older and shared secondaries join, later ones do not",
         {obs(10, 5, 1), obs(20, 5, 1), obs(30, 5, 1)},
         {obs(5, 1, 2), obs(20, 9, 2), obs(40, 1, 2)},
         {{5, 2, 1}, {10, 1, 5}, {20, 2, 9}, {30, 1, 5}}},
        {"equal weight keeps the primary", {obs(20, 5, 1)}, {obs(20, 5, 2)}, {{20, 1, 5}}},
        {"lighter secondary loses", {obs(20, 5, 1)}, {obs(20, 4, 2)}, {{20, 1, 5}}},
        {"heaviest of several secondaries", {obs(20, 5, 1)}, {obs(20, 6, 2), obs(20, 8, 3), obs(20, 7, 4)},
         {{20, 3, 8}}},
        {"first of equally heavy secondaries", {obs(20, 5, 1)}, {obs(20, 8, 2), obs(20, 8, 3)}, {{20, 2, 8}}},
        {"no secondary", {obs(1, 0, 1), obs(2, 0, 1)}, {}, {{1, 1, 0}, {2, 1, 0}}},
        {"no primary, nothing", {}, {obs(5, 1, 2)}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        blob_ptr track = newTrack(1, trackOf(r.primary, r.secondary));
        EXPECT_EQ(observationsOf(track), r.expected);
        // getSize counts the merged list, not the primaries alone.
        EXPECT_EQ(readerOf(track)->getSize(), r.expected.size());
    }
}

TEST_F(AnprTrack, TimeSpan)
{
    // The merged list is 5, 10, 20, 30. The secondary at 5 lowers the minimum, and the one at 40
    // never joins, so the maximum stays 30.
    blob_ptr track = newTrack(1, trackOf({obs(10), obs(20), obs(30)}, {obs(5), obs(20), obs(40)}));
    auto* reader = readerOf(track);
    EXPECT_EQ(reader->getSize(), 4u);
    EXPECT_EQ(reader->getMinTs(), 5u);
    EXPECT_EQ(reader->getMaxTs(), 30u);
}

// Tracks without observations are never reported, but the reader must not
// read before or past an empty list.
TEST_F(AnprTrack, EmptyTrackReadsSafely)
{
    blob_ptr track = newTrack(1, trackOf({}));
    auto* reader = readerOf(track);
    EXPECT_EQ(reader->getSize(), 0u);
    // An empty track answers zero for both ends of its span.
    EXPECT_EQ(reader->getMinTs(), 0u);
    EXPECT_EQ(reader->getMaxTs(), 0u);
    EXPECT_EQ(reader->getDirection(), Tarvo::kAnprDirectionNone);
    quad2_i16 quad{};
    // No observation exists to match timestamp 0, so getQuad reports false.
    EXPECT_FALSE(reader->getQuad(0, &quad));
}

TEST_F(AnprTrack, QuadAndVehicleByTimeStamp)
{
    // Only the observation at 20 gets a quad and a vehicle rectangle. The one at 30 keeps the
    // defaults from obs, for which getVehicleRect finds no vehicle while getQuad still finds the
    // observation.
    vrp_static seen = obs(20);
    seen.quad = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
    seen.car_rect = {10, 20, 30, 40};
    vrp_static noVehicle = obs(30);
    blob_ptr track = newTrack(1, trackOf({obs(10), seen, noVehicle}));
    auto* reader = readerOf(track);

    quad2_i16 quad{};
    EXPECT_TRUE(reader->getQuad(20, &quad));
    EXPECT_EQ(quad, seen.quad);
    rect2_i16 rect{};
    EXPECT_TRUE(reader->getVehicleRect(20, &rect));
    EXPECT_EQ(rect, (rect2_i16{10, 20, 30, 40}));

    // The outputs are filled with 9s to prove that a miss leaves them untouched. Timestamp 25 lies
    // between two observations and matches neither, so the lookup does not take the nearest one.
    const quad2_i16 untouchedQuad{{{9, 9}, {9, 9}, {9, 9}, {9, 9}}};
    const rect2_i16 untouchedRect{9, 9, 9, 9};
    quad = untouchedQuad;
    rect = untouchedRect;
    EXPECT_FALSE(reader->getQuad(25, &quad));
    EXPECT_EQ(quad, untouchedQuad);
    EXPECT_FALSE(reader->getVehicleRect(25, &rect));
    EXPECT_FALSE(reader->getVehicleRect(30, &rect)); // found, but no vehicle
    EXPECT_EQ(rect, untouchedRect);
    EXPECT_TRUE(reader->getQuad(30, &quad));
}

TEST_F(AnprTrack, ObservationItems)
{
    // This observation has timestamp 10, weight 200, id 1 and the track's own text.
    vrp_static first = obs(10, 200, 1, L"AB1234C");
    first.quad = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
    first.car_rect = {11, 12, 13, 14};
    first.template_code = 704u << 20;
    vrp_static second = obs(20, 100, 1, L"AB*234C");
    second.template_code = 704u << 20;
    blob_ptr track = newTrack(1, trackOf({first, second}));
    destroyable_ptr<anpr_track_item_enumerator_like> items(readerOf(track)->getItems());
    ASSERT_TRUE(items);
    expectEnumeratorNames(items.get(), "anpr_track_item_enumerator_like");
    EXPECT_EQ(items->getCurrent(), nullptr);

    ASSERT_TRUE(items->moveNext());
    anpr_track_item_like* item = items->getCurrent();
    ASSERT_NE(item, nullptr);
    expectItemNames(item, "anpr_track_item_like");
    EXPECT_EQ(item->getTs(), 10u);
    EXPECT_EQ(item->getId(), 1u);
    quad2_i16 quad{};
    item->getQuad(&quad);
    EXPECT_EQ(quad, first.quad);
    rect2_i16 rect{};
    item->getCarRect(&rect);
    EXPECT_EQ(rect, first.car_rect);
    EXPECT_EQ(std::wstring(item->getText()), L"AB1234C");
    EXPECT_EQ(item->getTemplate(), 704u << 20);
    EXPECT_EQ(item->getWeight(), 200);
    // The reading equals the track text under the same template, which gives PlateDist's full 99.
    // The second reading has one unread character and gives 92, as in the PlateDist table.
    EXPECT_EQ(item->getPlateDist(), 99);

    ASSERT_TRUE(items->moveNext());
    item = items->getCurrent();
    EXPECT_EQ(item->getTs(), 20u);
    EXPECT_EQ(item->getPlateDist(), 92);
    EXPECT_FALSE(items->moveNext());
    EXPECT_EQ(items->getCurrent(), nullptr);
    // After reset, the first move lands on the oldest observation again.
    items->reset();
    ASSERT_TRUE(items->moveNext());
    EXPECT_EQ(items->getCurrent()->getTs(), 10u);
}

TEST_F(AnprTrack, AlarmNames)
{
    vrp_track t = trackOf({obs(1)});
    // Alarm names come back in the order given. A track without alarms still hands out an
    // enumerator, and it is empty.
    t.alarms = {"gate-1", "barrier"};
    blob_ptr track = newTrack(1, std::move(t));
    destroyable_ptr<alarm_enumerator_like> alarms(readerOf(track)->getAlarms());
    ASSERT_TRUE(alarms);
    expectEnumeratorNames(alarms.get(), "alarm_enumerator_like");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(alarms->getCurrent(), nullptr);
        ASSERT_TRUE(alarms->moveNext());
        EXPECT_STREQ(alarms->getCurrent(), "gate-1");
        ASSERT_TRUE(alarms->moveNext());
        EXPECT_STREQ(alarms->getCurrent(), "barrier");
        EXPECT_FALSE(alarms->moveNext());
        EXPECT_EQ(alarms->getCurrent(), nullptr);
        alarms->reset();
    }
    blob_ptr quiet = newTrack(1, trackOf({obs(1)}));
    destroyable_ptr<alarm_enumerator_like> none(readerOf(quiet)->getAlarms());
    EXPECT_FALSE(none->moveNext());
}

TEST_F(AnprTrack, HoldsItsFrameUntilDestroyed)
{
    int deleted = 0;
    vrp_track t = trackOf({obs(1)});
    // The frame counts its own deletion in `deleted`, so the count shows the track holds the frame
    // until the blob itself goes.
    t.frame = test_frame::make(1, &deleted);
    blob_ptr track = newTrack(1, std::move(t));
    EXPECT_EQ(deleted, 0);
    track.reset();
    EXPECT_EQ(deleted, 1);
}

// 16-bit positions stand before the first entry at 65535. The track keeps
// the observations and alarm names an enumerator can reach, says so, and its
// enumerators stay at the end once there.
TEST_F(AnprTrack, EntriesPastTheEnumerableAreDroppedAtCreation)
{
    // 70000 observations and 70000 alarm names both exceed the 65534 entries a 16-bit position can
    // reach. Each kind gets its own warning with the count and the cap.
    constexpr std::size_t kMany = 70000;
    vrp_track t = trackOf({});
    for (std::size_t i = 0; i < kMany; ++i) {
        t.primary.push_back(obs(i + 1));
        t.alarms.push_back("a" + std::to_string(i));
    }
    plenar_testing::log_capture log;
    blob_ptr track = newTrack(9, std::move(t));
    EXPECT_TRUE(log.has(2, "Blob__CreateAnprTrack", "warn: observations dropped (ts:9, observations:70000, max:65534)"))
        << log.dump();
    EXPECT_TRUE(log.has(2, "Blob__CreateAnprTrack", "warn: alarms dropped (ts:9, alarms:70000, max:65534)"))
        << log.dump();
    auto* reader = readerOf(track);
    EXPECT_EQ(reader->getSize(), 65534u);
    // Timestamps run from 1 to 70000 in order, so keeping the first 65534 leaves 65534 as the
    // newest.
    EXPECT_EQ(reader->getMaxTs(), 65534u);

    destroyable_ptr<anpr_track_item_enumerator_like> items(reader->getItems());
    EXPECT_EQ(drain(items.get(), kMany, [](std::size_t i, anpr_track_item_like* o) {
        EXPECT_EQ(o->getTs(), i + 1);
    }), 65534u);
    destroyable_ptr<alarm_enumerator_like> alarms(reader->getAlarms());
    EXPECT_EQ(drain(alarms.get(), kMany, [](std::size_t i, const char* name) {
        EXPECT_EQ(std::string(name), "a" + std::to_string(i));
    }), 65534u);
}

TEST_F(AnprTrack, DirectionOfTheReader)
{
    // Each observation gets a plate 30 high at the given top y. Two plates at 100 followed by two
    // at 300 move 200 down, far more than the plate's height.
    auto at = [](std::uint64_t ts, short y) {
        vrp_static o = obs(ts);
        o.quad = {{{0, y}, {40, y}, {40, static_cast<short>(y + 30)}, {0, static_cast<short>(y + 30)}}};
        return o;
    };
    blob_ptr down = newTrack(1, trackOf({at(1, 100), at(2, 100), at(3, 300), at(4, 300)}));
    EXPECT_EQ(readerOf(down)->getDirection(), Tarvo::kAnprDirectionDown);
}

TEST(TrackDirection, OlderHalfAgainstNewerHalf)
{
    // Plates of height `h` at the given top ys, oldest first.
    auto plates = [](std::initializer_list<short> ys, short h = 30) {
        std::vector<vrp_static> out;
        std::uint64_t ts = 0;
        for (short y : ys) {
            vrp_static o = obs(++ts);
            o.quad = {{{0, y}, {40, y}, {40, static_cast<short>(y + h)}, {0, static_cast<short>(y + h)}}};
            out.push_back(o);
        }
        return out;
    };
    struct row {
        const char* name;
        std::vector<vrp_static> observations;
        int direction;
    };
    // Two plates 30 high at 100 and 130 move exactly their height and count as still, while 131
    // moves 31 and counts as down, so the move must exceed the height. With three plates the newer
    // half is the last two. A plate 100 high moving 60 stays still.
    const row rows[] = {
        {"moves down the image", plates({100, 102, 98, 300, 298, 301}), Tarvo::kAnprDirectionDown},
        {"moves up the image", plates({300, 298, 301, 100, 102, 98}), Tarvo::kAnprDirectionUp},
        {"parked", plates({100, 100, 101, 100}), Tarvo::kAnprDirectionNone},
        {"less than its height", plates({100, 120}), Tarvo::kAnprDirectionNone},
        {"exactly its height", plates({100, 130}), Tarvo::kAnprDirectionNone},
        {"one more than its height", plates({100, 131}), Tarvo::kAnprDirectionDown},
        {"odd count: the newer half is the bigger", plates({100, 200, 200}), Tarvo::kAnprDirectionDown},
        {"a tall plate needs a bigger move", plates({100, 160}, 100), Tarvo::kAnprDirectionNone},
        {"one observation", plates({100}), Tarvo::kAnprDirectionNone},
        {"none", {}, Tarvo::kAnprDirectionNone},
    };
    for (const row& r : rows)
        EXPECT_EQ(TrackDirection(r.observations), r.direction) << r.name;
}

class CountryNames : public ObservationTest {
protected:
    void SetUp() override
    {
        // The library reads its country table from the system's ISO 3166
        // data; without that data there are no names to compare with.
        char text[OBEL_ERROR_TEXT_SIZE] = "";
        // Any error text the library reports lands in `text`, which the skip message shows.
        obel_error error{0, 0, sizeof text, text};
        if (RaskISO3166elembynum_1(nullptr, 704, &error) == nullptr)
            GTEST_SKIP() << "the recognition library has no ISO 3166 data: " << text;
    }
    // Clears faults a test injected with RaskControlFail, so they cannot reach the next test.
    void TearDown() override { RaskControlClearFaults(); }

    // Builds the same one-observation track and changes only the template code, whose bits above
    // the low 20 carry the country number.
    static vrp_track withTemplate(std::uint32_t code)
    {
        vrp_track t = trackOf({obs(1)});
        t.template_code = code;
        return t;
    }
};

TEST_F(CountryNames, NamesOfTheTemplatesCountry)
{
    struct row {
        std::uint32_t templateCode;
        const char* alpha2;
        const char* alpha3;
    };
    const row rows[] = {
        {704u << 20, "VN", "VNM"},
        {(276u << 20) | 0xABCDEu, "DE", "DEU"}, // the low 20 bits are the template's own
        {840u << 20, "US", "USA"},
    };
    for (const row& r : rows) {
        blob_ptr track = newTrack(1, withTemplate(r.templateCode));
        // The capture starts after the track is created, so it counts only what the getters log,
        // and a known country logs nothing.
        plenar_testing::log_capture log;
        EXPECT_STREQ(readerOf(track)->getCounry2(), r.alpha2);
        EXPECT_STREQ(readerOf(track)->getCounry3(), r.alpha3);
        EXPECT_EQ(log.lines().size(), 0u) << log.dump();
    }
}

TEST_F(CountryNames, NoTemplateNoNameNoLog)
{
    // Template 0 carries no country: both getters answer null and log nothing.
    blob_ptr track = newTrack(1, withTemplate(0));
    plenar_testing::log_capture log;
    EXPECT_EQ(readerOf(track)->getCounry2(), nullptr);
    EXPECT_EQ(readerOf(track)->getCounry3(), nullptr);
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(CountryNames, UnknownCountryIsLoggedPerGetter)
{
    // Country 999 is not found. Each getter logs its own failure at level 1 under its own name,
    // with the number in the message.
    blob_ptr track = newTrack(1, withTemplate(999u << 20));
    plenar_testing::log_capture log;
    EXPECT_EQ(readerOf(track)->getCounry2(), nullptr);
    EXPECT_EQ(readerOf(track)->getCounry3(), nullptr);
    ASSERT_EQ(log.lines().size(), 2u) << log.dump();
    const auto lines = log.lines();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].level, 1);
        // rfind from position 0 can only match at 0, so this checks that the message starts with
        // the prefix; the rest is the library's text.
        EXPECT_EQ(lines[i].message.rfind("fail: RaskISO3166elembynum_1 (county-num:999, ", 0), 0u) << lines[i].message;
    }
    EXPECT_EQ(lines[0].function, "getCounry2");
    EXPECT_EQ(lines[1].function, "getCounry3");
}

TEST_F(CountryNames, LibraryFailureCarriesItsText)
{
    blob_ptr track = newTrack(1, withTemplate(704u << 20));
    // The injected fault makes the lookup fail for 704, a country the library otherwise knows, and
    // the logged line carries the library's error text after the number.
    RaskControlFail("RaskISO3166elembynum_1", 0, -1);
    plenar_testing::log_capture log;
    EXPECT_EQ(readerOf(track)->getCounry3(), nullptr);
    EXPECT_TRUE(log.has(1, "getCounry3",
                        "fail: RaskISO3166elembynum_1 (county-num:704, RaskISO3166elembynum_1: refused (injected fault))"))
        << log.dump();
}

} // namespace
