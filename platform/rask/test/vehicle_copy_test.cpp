// Equalised copies of a frame's regions: a unit that equalises a vehicle
// region into a buffer of its own (so that it never writes into a frame
// other units read) hands the recognisers that buffer, and the scripted
// backend still reads the vehicle it was cut from. A copy shows what its
// source showed, only while that is true: not once the image is freed, not
// once the memory is written again from elsewhere.
#include "tracking_probe.h"
#include "vehicle_regions.h"

#include "rask/array.h"
#include "rask/mmr.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tracking_testing;

constexpr uint64_t kShown = 1000;    // script time of the two vehicles
constexpr uint64_t kNothing = 2000;  // script time with nothing in view
const rask_rect kPlateA{170, 294, 229, 306}; // 60 x 13, centre (200, 300)
const rask_rect kPlateB{420, 294, 479, 306}; // centre (450, 300)
const rask_rect kSeatLeft{10, 20, 60, 80};

// What the recognisers make of a region: the make read and the driver's
// belt status (none without a windscreen).
struct vehicle_seen {
    std::optional<std::string> make;
    std::optional<int> driverStatus;
    rask_rect driverSeat{};
};

class VehicleCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"mmr", "sbr"});
        RaskControlScriptClear();
        mSighted = RaskControlSightedImages();
        mDerived = RaskControlDerivedPlanes();
        mmr = MmrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        sbr = SbrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        ASSERT_NE(mmr, nullptr) << error.str();
        ASSERT_NE(sbr, nullptr) << error.str();
        script("A 1", kPlateA, "Alfa", 1);
        script("B 2", kPlateB, "Bravo", 0);
        image = RaskImageCreate(640, 480, 8, 0);
        ASSERT_NE(image, nullptr);
        // Some texture, so that equalisation has something to change.
        for (uint64_t i = 0; i < 640 * 480; ++i)
            image->data[i] = static_cast<uint8_t>((i * 7) % 97 + 60);
        ASSERT_EQ(RaskControlScriptMarkImage(image, kShown, &error.record), 2) << error.str();
        plane = PlaneOf(image);
    }
    void TearDown() override
    {
        if (image != nullptr)
            RaskImageRelease(image, 0, 0);
        ObelRls(mmr);
        ObelRls(sbr);
        RaskControlScriptClear();
        RaskControlForgetModules();
        EXPECT_EQ(RaskControlSightedImages(), mSighted) << "records outlived their image";
        EXPECT_EQ(RaskControlDerivedPlanes(), mDerived) << "copies outlived their image";
    }

    void script(const char* text, const rask_rect& plate, const char* make, int driverStatus)
    {
        rask_script_attributes attributes{};
        attributes.make = {make, 0.9f};
        attributes.windscreen = 1;
        attributes.left = {kSeatLeft, driverStatus, 0.8f};
        attributes.right = {{100, 20, 150, 80}, 2, 0.7f};
        rask_script_plate p = Plate(text, (plate.left + plate.right + 1) / 2.0, (plate.top + plate.bottom + 1) / 2.0,
                                    plate.right - plate.left + 1, plate.bottom - plate.top + 1);
        p.attributes = &attributes;
        ASSERT_EQ(RaskControlScriptAdd(kShown, &p, &error.record), 0) << error.str();
    }

    // The vehicle rectangle the units cut around `plate` in the frame.
    rask_rect vehicleOf(const rask_rect& plate)
    {
        rask_rect vehicle{};
        RegionAround(plane, plate, &vehicle);
        return vehicle;
    }

    rask_Array_t slice(const rask_Array_t& of, const rask_rect& rect)
    {
        rask_Array_t region{};
        EXPECT_EQ(RaskARRAYsliceroi(&region, &of, &rect), 0);
        return region;
    }

    // A plane over `buffer` for a copy of `source`, rows `padding` bytes
    // longer than the region.
    rask_Array_t copyPlane(std::vector<uint8_t>& buffer, const rask_Array_t& source, uint32_t padding = 0)
    {
        const uint32_t width = source.parms.sizes[1];
        const uint32_t height = source.parms.sizes[0];
        buffer.assign(static_cast<size_t>(width + padding) * height, 0);
        return PlaneOver(buffer.data(), width, height, width + padding);
    }

    void equalise(const rask_Array_t& source, rask_Array_t& destination)
    {
        const double clip = 2.0;
        const rask_clahe_grid grid{4, 4};
        ASSERT_EQ(RaskCLAHE(nullptr, &source, &destination, &clip, &grid, &error.record), 0) << error.str();
    }

    vehicle_seen seen(const rask_Array_t& region)
    {
        vehicle_seen out;
        rask_mmr_attr make{}, model{}, cls{};
        EXPECT_EQ(RaskMMRanalyze(mmr, &region, &make, &model, &cls, &error.record, 0.5), 0) << error.str();
        if (make.text != nullptr)
            out.make = make.text;
        rask_sbr_seat_t left{}, right{};
        const int64_t answer = RaskSBRanalyze(sbr, &region, &left, &right, &error.record);
        EXPECT_GE(answer, 0) << error.str();
        if (answer == 1) {
            out.driverStatus = left.status;
            out.driverSeat = left.rect;
        }
        return out;
    }

    error_record error;
    obel_object_s* mmr = nullptr;
    obel_object_s* sbr = nullptr;
    rask_image* image = nullptr;
    rask_Array_t plane{};
    int64_t mSighted = 0;
    int64_t mDerived = 0;
};

TEST_F(VehicleCopyTest, SeatsAreFoundThroughAnEqualisedCopy)
{
    const rask_rect a = vehicleOf(kPlateA);
    const rask_rect b = vehicleOf(kPlateB);
    const rask_rect both{a.left, std::min(a.top, b.top), b.right, std::max(a.bottom, b.bottom)};
    const auto within = [&](const rask_rect& r) {
        return rask_rect{r.left - both.left, r.top - both.top, r.right - both.left, r.bottom - both.top};
    };
    struct copy_case {
        const char* name;
        rask_rect source;                // copied out of the frame
        uint32_t padding;                // bytes beyond each row of the copy
        int copies;                      // 2: the copy equalised again into a third buffer
        std::optional<rask_rect> region; // of the copy; the whole copy when none
        std::optional<std::string> make;
        std::optional<int> driverStatus;
    };
    const copy_case cases[] = {
        {"vehicle_region", a, 0, 1, std::nullopt, "Alfa", 1},
        {"padded_rows", b, 12, 1, std::nullopt, "Bravo", 0},
        {"copy_of_a_copy", a, 3, 2, std::nullopt, "Alfa", 1},
        {"first_vehicle_cut_from_a_wider_copy", both, 0, 1, within(a), "Alfa", 1},
        {"second_vehicle_cut_from_a_wider_copy", both, 5, 1, within(b), "Bravo", 0},
        {"part_of_the_copy_without_a_plate", both, 0, 1, rask_rect{0, 0, 40, 40}, std::nullopt, std::nullopt},
    };
    for (const copy_case& c : cases) {
        SCOPED_TRACE(c.name);
        const rask_Array_t source = slice(plane, c.source);
        std::vector<uint8_t> first, second;
        rask_Array_t copy = copyPlane(first, source, c.padding);
        equalise(source, copy);
        if (c.copies == 2) {
            rask_Array_t again = copyPlane(second, copy);
            equalise(copy, again);
            copy = again;
        }
        const vehicle_seen v = seen(c.region ? slice(copy, *c.region) : copy);
        EXPECT_EQ(v.make, c.make);
        EXPECT_EQ(v.driverStatus, c.driverStatus);
        if (v.driverStatus) {
            // Seats come back relative to the region, as for a region of the frame.
            EXPECT_EQ(v.driverSeat.left, kSeatLeft.left);
            EXPECT_EQ(v.driverSeat.bottom, kSeatLeft.bottom);
        }
    }
}

TEST_F(VehicleCopyTest, NothingIsFoundThroughACopyOnceTheImageIsFreed)
{
    const rask_Array_t source = RegionAround(plane, kPlateA);
    std::vector<uint8_t> buffer;
    rask_Array_t copy = copyPlane(buffer, source);
    equalise(source, copy);
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived + 1);
    EXPECT_EQ(seen(copy).driverStatus, 1);

    RaskImageRelease(image, 0, 0);
    image = nullptr;
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived);
    const vehicle_seen v = seen(copy);
    EXPECT_EQ(v.make, std::nullopt);
    EXPECT_EQ(v.driverStatus, std::nullopt);
}

TEST_F(VehicleCopyTest, ALaterEqualisationIntoTheBufferReplacesTheCopy)
{
    const rask_Array_t regionA = RegionAround(plane, kPlateA);
    const rask_Array_t regionB = RegionAround(plane, kPlateB);
    ASSERT_EQ(regionA.parms.sizes[0], regionB.parms.sizes[0]);
    ASSERT_EQ(regionA.parms.sizes[1], regionB.parms.sizes[1]);
    std::vector<uint8_t> buffer;
    rask_Array_t copy = copyPlane(buffer, regionA, 0);
    const uint32_t width = copy.parms.sizes[1];
    const uint32_t height = copy.parms.sizes[0];
    buffer.resize(buffer.size() + width); // room for a copy one row further down
    copy.data = buffer.data();

    equalise(regionA, copy);
    EXPECT_EQ(seen(copy).make, "Alfa");

    // The same memory written from the other vehicle now shows that one.
    equalise(regionB, copy);
    EXPECT_EQ(seen(copy).make, "Bravo");
    EXPECT_EQ(seen(copy).driverStatus, 0);
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived + 1);

    // A copy that overlaps the older one replaces all of it: the rows the
    // new copy left alone are no longer taken for the old vehicle.
    rask_Array_t lower = PlaneOver(buffer.data() + width, width, height, width);
    equalise(regionA, lower);
    EXPECT_EQ(seen(lower).make, "Alfa");
    EXPECT_EQ(seen(copy).make, std::nullopt);
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived + 1);

    // Written from memory that shows no vehicle: the copy shows none.
    std::vector<uint8_t> unrelated(buffer.size(), 90);
    const rask_Array_t other = PlaneOver(unrelated.data(), width, height, width);
    equalise(other, lower);
    EXPECT_EQ(seen(lower).make, std::nullopt);
    EXPECT_EQ(seen(lower).driverStatus, std::nullopt);
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived);
}

TEST_F(VehicleCopyTest, MemoryNeverCopiedIntoShowsNoVehicle)
{
    const rask_Array_t regionA = RegionAround(plane, kPlateA);
    std::vector<uint8_t> buffer;
    rask_Array_t copy = copyPlane(buffer, regionA);
    // The geometry of a copy, but never written from the frame.
    EXPECT_EQ(seen(copy).make, std::nullopt);
    EXPECT_EQ(seen(copy).driverStatus, std::nullopt);
    // Equalising in place keeps the region where it was; nothing is noted.
    rask_Array_t inPlace = regionA;
    equalise(regionA, inPlace);
    EXPECT_EQ(seen(regionA).make, "Alfa");
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived);
}

TEST_F(VehicleCopyTest, ACopyKeepsWhatTheImageShowedWhenItWasTaken)
{
    const rask_Array_t source = RegionAround(plane, kPlateA);
    std::vector<uint8_t> buffer;
    rask_Array_t copy = copyPlane(buffer, source);
    equalise(source, copy);
    // The image now holds another frame, with no vehicle in it.
    ASSERT_EQ(RaskControlScriptMarkImage(image, kNothing, &error.record), 0) << error.str();
    EXPECT_EQ(seen(source).make, std::nullopt);
    EXPECT_EQ(seen(copy).make, "Alfa");
}

TEST_F(VehicleCopyTest, ACopyIntoAnotherRecordedImageIsThatImage)
{
    rask_image* other = RaskImageCreate(640, 480, 8, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(RaskControlScriptMarkImage(other, kNothing, &error.record), 0) << error.str();
    const rask_Array_t source = RegionAround(plane, kPlateA);
    rask_Array_t into = RegionAround(PlaneOf(other), kPlateA);
    equalise(source, into);
    EXPECT_EQ(seen(into).make, std::nullopt); // what the other image showed
    EXPECT_EQ(RaskControlDerivedPlanes(), mDerived);
    RaskImageRelease(other, 0, 0);
}

} // namespace
