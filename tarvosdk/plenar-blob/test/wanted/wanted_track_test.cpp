/*
 * Tests the wanted-track blob: a builder from the fixture's factory takes a list name through
 * setup and matches through putWantedMatch, and the built track is read back through a
 * wanted_track_reader_like face. The tests check four things. A second setup replaces the name but
 * keeps earlier matches. Matches enumerate in insertion order, and the enumerator ends with null
 * and can be reset. Without setup the name is empty and there are no matches. Null texts are
 * refused with a log line and change nothing.
 */
#include "../blob_probe.h"

#include "tarvo/status.h"
#include "tarvo/support/blob/blob_factory_create.h"
#include "tarvo/wanted_track_like.h"

#include <plenar_testing/log_capture.h>

#include <string>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::wanted_match_enumerator_like;

class WantedTrack : public BlobTest {
protected:
    destroyable_ptr<blob_builder_like> newBuilder()
    {
        auto* tracks = face<Tarvo::wanted_track_factory_like>(factory.get(), "wanted_track_factory_like");
        return destroyable_ptr<blob_builder_like>(tracks->createWantedTrackBuilder(12, "r", "WANTED"));
    }

    destroyable_ptr<Tarvo::destroyable_like> factory{Tarvo::Support::BlobCreateWantedTrackactory()};
};

TEST_F(WantedTrack, NameAndMatchesInOrder)
{
    auto builder = newBuilder();
    auto* setup = builderFace<Tarvo::wanted_track_builder_like>(builder.get(), "wanted_track_builder_like");
    EXPECT_EQ(setup->setup(L"first list"), Tarvo::kS_OK);
    EXPECT_EQ(setup->putWantedMatch(L"ABC123", 0), Tarvo::kS_OK);
    // Replaces the name while the match added before stays, as the enumerator below still yields
    // both; the accented and CJK characters check wide text survives the round trip.
    EXPECT_EQ(setup->setup(L"stolen \u00e9\u4e2d"), Tarvo::kS_OK); // replaces the name
    EXPECT_EQ(setup->putWantedMatch(L"ABC128", 3), Tarvo::kS_OK);
    blob_ptr track = own(builder->build());
    auto* reader = embeddedReader<Tarvo::wanted_track_reader_like>(track.get(), "wanted_track_reader_like");
    EXPECT_EQ(std::wstring(reader->getListName()), L"stolen \u00e9\u4e2d");

    destroyable_ptr<wanted_match_enumerator_like> e(reader->getListMatches());
    ASSERT_TRUE(e);
    expectEnumeratorNames(e.get(), "wanted_match_enumerator_like");
    struct row {
        const wchar_t* text;
        std::uint8_t dist;
    };
    // Expected matches in insertion order, with distinct distances so a swapped order would fail.
    for (const row r : {row{L"ABC123", 0}, row{L"ABC128", 3}}) {
        ASSERT_TRUE(e->moveNext());
        Tarvo::wanted_match_like* match = e->getCurrent();
        ASSERT_NE(match, nullptr);
        EXPECT_EQ(std::wstring(match->getMatchText()), r.text);
        EXPECT_EQ(match->getMatchDist(), r.dist);
        EXPECT_EQ(match->queryLike("wanted_match_like"), match);
        EXPECT_EQ(match->queryLike("like"), match);
    }
    // Past the last match, moveNext is false and getCurrent is null.
    EXPECT_FALSE(e->moveNext());
    EXPECT_EQ(e->getCurrent(), nullptr);
    // After reset the enumerator starts over; distance 0 identifies the first match.
    e->reset();
    ASSERT_TRUE(e->moveNext());
    EXPECT_EQ(e->getCurrent()->getMatchDist(), 0);
}

TEST_F(WantedTrack, WithoutSetupTheNameIsEmpty)
{
    // Builds with no setup call and no matches at all.
    blob_ptr track = own(newBuilder()->build());
    auto* reader = face<Tarvo::wanted_track_reader_like>(track->createReader(), "wanted_track_reader_like");
    EXPECT_EQ(std::wstring(reader->getListName()), L"");
    destroyable_ptr<wanted_match_enumerator_like> e(reader->getListMatches());
    EXPECT_FALSE(e->moveNext());
}

// A null name or match text used to be copied into a std::wstring and throw
// std::logic_error out of the builder. It is refused and changes nothing.
TEST_F(WantedTrack, NullTextsAreRefused)
{
    auto builder = newBuilder();
    auto* setup = face<Tarvo::wanted_track_builder_like>(builder.get(), "wanted_track_builder_like");
    // A name is set first so the refused null setup can be shown not to overwrite it.
    ASSERT_EQ(setup->setup(L"kept"), Tarvo::kS_OK);
    plenar_testing::log_capture log;
    int status = Tarvo::kS_OK;
    EXPECT_NO_THROW(status = setup->setup(nullptr));
    EXPECT_EQ(status, Tarvo::kS_INVALID_PARAMS);
    EXPECT_NO_THROW(status = setup->putWantedMatch(nullptr, 1));
    EXPECT_EQ(status, Tarvo::kS_INVALID_PARAMS);
    // Each refusal logs under its own operation name, with the argument it rejected.
    EXPECT_TRUE(log.has(1, "setup", "fail: kS_INVALID_PARAMS (aListName)")) << log.dump();
    EXPECT_TRUE(log.has(1, "putWantedMatch", "fail: kS_INVALID_PARAMS (aText)")) << log.dump();

    blob_ptr track = own(builder->build());
    auto* reader = face<Tarvo::wanted_track_reader_like>(track->createReader(), "wanted_track_reader_like");
    EXPECT_EQ(std::wstring(reader->getListName()), L"kept");
    destroyable_ptr<wanted_match_enumerator_like> e(reader->getListMatches());
    EXPECT_FALSE(e->moveNext());
}

} // namespace
