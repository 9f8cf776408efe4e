// Scripted make/model and seat-belt readings: the vehicle keys of a
// detection script and their control-call twin, and how a region handed to
// the recognisers leads back to its scripted vehicle: through the image it
// points into, which records the plates a plate recogniser saw there. Each
// region of a frame with several vehicles reads its own vehicle, also when
// another vehicle's plate lies inside it.
#include "tracking_probe.h"
#include "vehicle_regions.h"

#include "rask/array.h"
#include "rask/mmr.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tracking_testing;

// One make/model/class reading: a text is absent whenever the recogniser returned a null text, and
// each confidence is kept separately, since a result below the threshold has no text but still has
// a confidence.
struct reading {
    std::optional<std::string> make, model, cls;
    float makeConf = 0, modelConf = 0, classConf = 0;
};

// Turns the recogniser's null text into nullopt, so an expectation can compare against
// std::nullopt directly.
std::optional<std::string> Text(const rask_mmr_attr& a)
{
    return a.text != nullptr ? std::optional<std::string>(a.text) : std::nullopt;
}

class VehicleScriptTest : public ::testing::Test {
protected:
    // Loads the plate modules with the two recognisers, so that plate_session can run a plate
    // recogniser that records the plates it sees on its image.
    void SetUp() override
    {
        RaskControlForgetModules();
        // kov and its regional modules serve plate_session's plate recogniser; mmr and sbr serve
        // the handles opened below.
        LoadModules({"kov", "kov-eu", "kov-cis", "mmr", "sbr"});
        RaskControlScriptClear();
        mmr = MmrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        sbr = SbrOpen(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
        ASSERT_NE(mmr, nullptr) << error.str();
        ASSERT_NE(sbr, nullptr) << error.str();
        // Taken after the opens, so only images that are recorded during the test count against
        // the baseline.
        mSighted = RaskControlSightedImages();
    }
    // The recognisers are released and the script cleared before the counts are checked, so any
    // record still attached to an image at that point would outlive its image.
    void TearDown() override
    {
        ObelRls(mmr);
        ObelRls(sbr);
        RaskControlScriptClear();
        RaskControlForgetModules();
        EXPECT_EQ(probe.liveUdata, 0);
        EXPECT_EQ(RaskControlSightedImages(), mSighted) << "records outlived their image";
    }

    // RaskMMRanalyze must return 0 even when nothing is read; a result below `threshold` comes
    // back with a null text but its confidence, as the Skoda class at 0.4 against 0.5 shows.
    reading read(const rask_Array_t& region, double threshold = 0.5)
    {
        rask_mmr_attr make{}, model{}, cls{};
        EXPECT_EQ(RaskMMRanalyze(mmr, &region, &make, &model, &cls, &error.record, threshold), 0) << error.str();
        return {Text(make), Text(model), Text(cls), make.confidence, model.confidence, cls.confidence};
    }

    // Returns the recogniser's own answer: 1 when both seats were filled in, 0 when there is no
    // windscreen or no scripted vehicle, and in that case the seats are left as they were.
    int64_t seats(const rask_Array_t& region, rask_sbr_seat_t& left, rask_sbr_seat_t& right)
    {
        return RaskSBRanalyze(sbr, &region, &left, &right, &error.record);
    }

    // Error messages from the loader are prefixed "<text>:N:", where N is the line the fault is
    // on.
    void load(const std::string& text) { ASSERT_EQ(RaskControlScriptLoadText(text.c_str(), &error.record), 0) << error.str(); }

    tracking_probe probe;
    error_record error;
    obel_object_s* mmr = nullptr;
    obel_object_s* sbr = nullptr;
    int64_t mSighted = 0;
};

// Plate lines of 60 x 13 pixels at (x, y), top-left corner.
std::string PlateLine(uint64_t ts, const char* text, int x, int y, const std::string& keys)
{
    // The corners run clockwise from the top-left, inclusive, so x=200, y=500 gives
    // [200,500,259,500,259,512,200,512], a plate 60 x 13.
    const std::string quad = "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 59) + "," +
                             std::to_string(y) + "," + std::to_string(x + 59) + "," + std::to_string(y + 12) + "," +
                             std::to_string(x) + "," + std::to_string(y + 12) + "]";
    // Any extra keys follow the quad inside the same object; the text is inserted as it stands, so
    // it must not hold quotes.
    return "{\"kind\":\"plate\",\"ts\":" + std::to_string(ts) + ",\"text\":\"" + text + "\",\"quad\":" + quad +
           (keys.empty() ? "" : "," + keys) + "}\n";
}

// The inclusive rectangle of the quad PlateLine writes for the same corner, so RegionAround cuts
// the region the recognisers expect.
rask_rect PlateRect(int x, int y)
{
    return rask_rect{x, y, x + 59, y + 12};
}

TEST_F(VehicleScriptTest, EachRegionOfAFrameReadsItsOwnVehicle)
{
    // Three plates in one frame: the Skoda uses the object forms with confidences, the Volvo the
    // bare-text forms and a seatbelt block without a windscreen, and "K 1" no vehicle keys at all.
    load(PlateLine(0, "B AB 123", 200, 500,
                   "\"make\":{\"text\":\"Skoda\",\"confidence\":0.9},\"class\":{\"text\":\"car\",\"confidence\":0.4},"
                   "\"seatbelt\":{\"windscreen\":true,"
                   "\"left\":{\"rect\":[10,20,60,80],\"status\":1,\"confidence\":0.8},"
                   "\"right\":{\"rect\":[110,20,160,80],\"status\":2,\"confidence\":0.7}}") +
         PlateLine(0, "M XY 42", 900, 450, "\"make\":\"Volvo\",\"model\":\"V70\",\"seatbelt\":{\"windscreen\":false}") +
         PlateLine(0, "K 1", 600, 200, ""));
    // Processing ts 0 runs the plate recogniser over the frame, which records the three plates on
    // session.image; the regions below find their vehicles through those records.
    plate_session session(probe);
    session.process(0);
    const rask_Array_t plane = PlaneOf(session.image);

    const reading skoda = read(RegionAround(plane, PlateRect(200, 500)));
    EXPECT_EQ(skoda.make, "Skoda");
    EXPECT_FLOAT_EQ(skoda.makeConf, 0.9f);
    EXPECT_EQ(skoda.model, std::nullopt); // not scripted: not read
    EXPECT_EQ(skoda.modelConf, 0.0f);
    // The class was scripted at 0.4, below the default threshold of 0.5, so its text is withheld
    // but its confidence is reported; at 0.3 on the next line it is read.
    EXPECT_EQ(skoda.cls, std::nullopt); // read, but below the threshold
    EXPECT_FLOAT_EQ(skoda.classConf, 0.4f);
    EXPECT_EQ(read(RegionAround(plane, PlateRect(200, 500)), 0.3).cls, "car");

    const reading volvo = read(RegionAround(plane, PlateRect(900, 450)));
    EXPECT_EQ(volvo.make, "Volvo");
    // A bare text with no confidence given reads at 0.99.
    EXPECT_FLOAT_EQ(volvo.makeConf, 0.99f); // a text alone
    EXPECT_EQ(volvo.model, "V70");
    EXPECT_EQ(volvo.cls, std::nullopt);

    // A plate without vehicle keys reads as nothing, not as a neighbour.
    const reading bare = read(RegionAround(plane, PlateRect(600, 200)));
    EXPECT_EQ(bare.make, std::nullopt);
    EXPECT_EQ(bare.model, std::nullopt);

    rask_sbr_seat_t left{}, right{};
    // The seat rectangles come back exactly as scripted, relative to the region, not to the frame.
    ASSERT_EQ(seats(RegionAround(plane, PlateRect(200, 500)), left, right), 1) << error.str();
    EXPECT_EQ(left.rect.left, 10);
    EXPECT_EQ(left.rect.bottom, 80);
    EXPECT_EQ(left.status, 1);
    EXPECT_FLOAT_EQ(left.confidence, 0.8f);
    EXPECT_EQ(right.rect.left, 110);
    EXPECT_EQ(right.status, 2);
    EXPECT_FLOAT_EQ(right.confidence, 0.7f);

    // Every field is set to -1, so the memcmp checks below show that a 0 answer writes neither
    // seat.
    const rask_sbr_seat_t untouched{{-1, -1, -1, -1}, -1, -1.0f};
    left = right = untouched;
    // The Volvo has no windscreen and the bare plate has no seatbelt keys; both answer 0.
    EXPECT_EQ(seats(RegionAround(plane, PlateRect(900, 450)), left, right), 0) << error.str();
    EXPECT_EQ(seats(RegionAround(plane, PlateRect(600, 200)), left, right), 0) << error.str();
    EXPECT_EQ(std::memcmp(&left, &untouched, sizeof left), 0);
    EXPECT_EQ(std::memcmp(&right, &untouched, sizeof right), 0);
}

TEST_F(VehicleScriptTest, AnotherPlateInsideTheRegionDoesNotMisleadIt)
{
    // The second plate sits inside the first one's region (a car further
    // away, seen above the bonnet); each region still reads its own car.
    load(PlateLine(0, "A 1", 570, 394, "\"make\":\"Near\"") + PlateLine(0, "B 2", 620, 296, "\"make\":\"Far\""));
    plate_session session(probe);
    session.process(0);
    const rask_Array_t plane = PlaneOf(session.image);
    rask_rect nearCar{};
    const rask_Array_t nearRegion = RegionAround(plane, PlateRect(570, 394), &nearCar);
    // These guard the premise: if the near region stopped containing the far plate, the read below
    // would prove nothing.
    ASSERT_LE(nearCar.left, 620);
    ASSERT_LE(nearCar.top, 296); // the far plate is inside the near region
    EXPECT_EQ(read(nearRegion).make, "Near");
    EXPECT_EQ(read(RegionAround(plane, PlateRect(620, 296))).make, "Far");
}

TEST_F(VehicleScriptTest, MovingVehicleIsFoundWhereverItIs)
{
    // The vehicle moves from (200,600) to (1000,300) over 800000 in the units of ts; the model is
    // its only vehicle key.
    load("{\"kind\":\"vehicle\",\"start\":[200,600],\"end\":[1000,300],\"duration\":800000,\"text\":\"AB 1\","
         "\"width\":60,\"model\":\"Octavia\"}\n");
    plate_session session(probe);
    // Stops at 400000, half the duration, so the vehicle stands at the midpoint (600, 450).
    for (uint64_t ts = 0; ts <= 400000; ts += kFrameUs)
        session.process(ts);
    // Halfway: centre (600, 450), 60 x 13.2.
    const rask_Array_t plane = PlaneOf(session.image);
    // A 60-wide rectangle centred on (600, 450), where the vehicle now is.
    EXPECT_EQ(read(RegionAround(plane, rask_rect{570, 443, 630, 456})).model, "Octavia");
    // Where it was at the start, nothing is now.
    EXPECT_EQ(read(RegionAround(plane, rask_rect{170, 593, 230, 606})).model, std::nullopt);
}

TEST_F(VehicleScriptTest, RecordsBelongToTheImageNotToTheScript)
{
    load(PlateLine(0, "B AB 123", 200, 500, "\"make\":\"Skoda\""));
    plate_session session(probe);
    session.process(0);
    // One processed frame adds one recorded image.
    EXPECT_EQ(RaskControlSightedImages(), mSighted + 1);
    const rask_Array_t plane = PlaneOf(session.image);
    // Clearing the script leaves the records already on the image, so the next read still finds
    // the Skoda.
    RaskControlScriptClear();
    EXPECT_EQ(read(RegionAround(plane, PlateRect(200, 500))).make, "Skoda");

    // Processing the image again replaces its records.
    session.process(40000);
    EXPECT_EQ(read(RegionAround(plane, PlateRect(200, 500))).make, std::nullopt);
}

TEST_F(VehicleScriptTest, RegionsOutsideRecordedImagesShowNoVehicle)
{
    load(PlateLine(0, "B AB 123", 200, 500, "\"make\":\"Skoda\""));
    plate_session session(probe);
    session.process(0);

    // The same geometry over the caller's own memory.
    std::vector<uint8_t> own(1280 * 720, 0);
    rask_Array_t plane = PlaneOf(session.image);
    plane.data = own.data();
    plane.parms.steps[0] = 1280;
    EXPECT_EQ(read(RegionAround(plane, PlateRect(200, 500))).make, std::nullopt);

    // An image whose rows the view steps over differently is not that plane.
    rask_Array_t odd = PlaneOf(session.image);
    // Same memory, but half the rows at double the stride, so the region's layout no longer
    // matches the recorded image and nothing is read.
    odd.parms.sizes[0] = 360;
    odd.parms.steps[0] *= 2;
    EXPECT_EQ(read(RegionAround(odd, rask_rect{200, 250, 259, 256})).make, std::nullopt);

    // A region holding no recorded plate.
    const rask_Array_t whole = PlaneOf(session.image);
    rask_Array_t corner{};
    const rask_rect rect{1000, 0, 1279, 100};
    // A region of the recorded image itself, but away from the only plate, at x 200 and y 500.
    ASSERT_EQ(RaskARRAYsliceroi(&corner, &whole, &rect), 0);
    EXPECT_EQ(read(corner).make, std::nullopt);
}

TEST_F(VehicleScriptTest, MarkedImageServesTestsWithoutAPlateRecogniser)
{
    // Attributes given by the control calls instead of script text: make, class and both seats
    // with a windscreen.
    rask_script_attributes attributes{};
    attributes.make = {"Tatra", 0.95f};
    attributes.vehicle_class = {"truck", 0.6f};
    attributes.windscreen = 1;
    attributes.left = {{5, 6, 50, 60}, 0, 0.5f};
    attributes.right = {{70, 6, 120, 60}, 1, 0.55f};
    rask_script_plate plate = Plate("T 77", 330, 306, 60, 12);
    plate.attributes = &attributes;
    ASSERT_EQ(RaskControlScriptAdd(7000, &plate, &error.record), 0) << error.str();

    rask_image* image = RaskImageCreate(640, 480, 12, 0);
    ASSERT_NE(image, nullptr);
    // Marking attaches the plates scripted at 7000 to an image no plate recogniser has seen; it
    // returns the number of plates attached, here 1.
    EXPECT_EQ(RaskControlScriptMarkImage(image, 7000, &error.record), 1) << error.str();
    const rask_Array_t plane = PlaneOf(image);
    // The inclusive rectangle for the plate added at centre (330, 306).
    const rask_rect plateRect{300, 300, 359, 312};
    const reading r = read(RegionAround(plane, plateRect));
    EXPECT_EQ(r.make, "Tatra");
    EXPECT_EQ(r.cls, "truck");
    rask_sbr_seat_t left{}, right{};
    EXPECT_EQ(seats(RegionAround(plane, plateRect), left, right), 1) << error.str();
    EXPECT_EQ(right.rect.right, 120);
    EXPECT_EQ(right.status, 1);

    // Another moment shows nothing there.
    EXPECT_EQ(RaskControlScriptMarkImage(image, 7001, &error.record), 0) << error.str();
    EXPECT_EQ(read(RegionAround(plane, plateRect)).make, std::nullopt);

    // A rask_image built on the stack around the same pixels was not made by RaskImageCreate, so
    // marking refuses it with -1.
    rask_image own{0, 640, 480, 8, image->data};
    EXPECT_EQ(RaskControlScriptMarkImage(&own, 7000, &error.record), -1);
    EXPECT_EQ(error.str(), "not a counted image");
    EXPECT_EQ(RaskControlScriptMarkImage(nullptr, 7000, &error.record), -1);
    // The counted image is released here, so TearDown's sighted-image count comes back to its
    // baseline.
    RaskImageRelease(image, 0, 0);
}

TEST_F(VehicleScriptTest, VehicleKeysAreCheckedAsStrictlyAsThePlateKeys)
{
    struct bad_line {
        std::string keys;
        std::string error;
    };
    // A valid seat, so each case below spoils only one key of the seatbelt block.
    const std::string seat = "{\"rect\":[1,2,30,40],\"status\":1,\"confidence\":0.5}";
    const bad_line cases[] = {
        {"\"make\":7", "\"make\" must be a text"},
        {"\"make\":{\"confidence\":0.5}", "\"make.text\" is missing"},
        {"\"model\":{\"text\":\"V70\",\"confidence\":1.5}", "\"model.confidence\" must be within 0..1"},
        {"\"model\":{\"text\":\"V70\",\"confidence\":\"high\"}", "\"model.confidence\" must hold numbers"},
        {"\"class\":{\"text\":\"car\",\"colour\":\"red\"}", "unknown key \"class.colour\""},
        {"\"make\":\"\"", "make text of 0 bytes, expected 1..64"},
        {"\"make\":\"" + std::string(65, 'x') + "\"", "make text of 65 bytes, expected 1..64"},
        {"\"class\":\"c\\u0001r\"", "class text holds a control character"},
        {"\"seatbelt\":true", "\"seatbelt\" must be an object"},
        {"\"seatbelt\":{}", "\"seatbelt.windscreen\" is missing"},
        {"\"seatbelt\":{\"windscreen\":1}", "\"seatbelt.windscreen\" must be true or false"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat + "}", "\"seatbelt.right\" is missing"},
        {"\"seatbelt\":{\"windscreen\":false,\"left\":" + seat + "}",
         "\"seatbelt.left\" and \"seatbelt.right\" need \"windscreen\": true"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat + ",\"right\":" + seat + ",\"rear\":" + seat + "}",
         "unknown key \"seatbelt.rear\""},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":{\"rect\":[1,2,3],\"status\":1,\"confidence\":0.5},\"right\":" +
             seat + "}",
         "\"seatbelt.left.rect\" must be a list of 4 numbers"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":{\"rect\":[1,2,3,-4],\"status\":1,\"confidence\":0.5},"
         "\"right\":" + seat + "}",
         "\"seatbelt.left.rect\" must hold whole numbers within 0..32767"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":{\"rect\":[1,2,3,4.5],\"status\":1,\"confidence\":0.5},"
         "\"right\":" + seat + "}",
         "\"seatbelt.left.rect\" must hold whole numbers within 0..32767"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat +
             ",\"right\":{\"rect\":[30,2,1,40],\"status\":1,\"confidence\":0.5}}",
         "right seat: rectangle [30, 2, 1, 40] is empty"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat +
             ",\"right\":{\"rect\":[1,2,30,40],\"status\":3,\"confidence\":0.5}}",
         "\"seatbelt.right.status\" must be 0, 1 or 2"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat +
             ",\"right\":{\"rect\":[1,2,30,40],\"status\":1,\"confidence\":-0.5}}",
         "\"seatbelt.right.confidence\" must be within 0..1"},
        {"\"seatbelt\":{\"windscreen\":true,\"left\":" + seat + ",\"right\":{\"rect\":[1,2,30,40],\"status\":1}}",
         "\"seatbelt.right.confidence\" is missing"},
    };
    for (const bad_line& c : cases) {
        SCOPED_TRACE(c.keys);
        error.reset();
        const std::string text = "# two lines\n" + PlateLine(0, "AB 1", 10, 10, c.keys);
        EXPECT_EQ(RaskControlScriptLoadText(text.c_str(), &error.record), -1);
        // The message is "<text>:2: " followed by the case's error, for example "<text>:2:
        // \"make\" must be a text".
        EXPECT_EQ(error.str(), "<text>:2: " + c.error);
    }
    // Vehicle lines take the same keys.
    error.reset();
    EXPECT_EQ(RaskControlScriptLoadText("{\"kind\":\"vehicle\",\"start\":[100,500],\"end\":[1100,500],\"text\":\"AB\","
                                        "\"width\":50,\"speed\":10,\"make\":{}}",
                                        &error.record),
              -1);
    EXPECT_EQ(error.str(), "<text>:1: \"make.text\" is missing");
}

TEST_F(VehicleScriptTest, ControlCallsCheckTheAttributes)
{
    struct bad_attributes {
        const char* error;
        void (*spoil)(rask_script_attributes&);
    };
    // The messages differ from the script loader's wording, for example "model confidence 1.5
    // outside 0..1" against "\"model.confidence\" must be within 0..1".
    const bad_attributes cases[] = {
        {"windscreen 2, expected 0 or 1", [](rask_script_attributes& a) { a.windscreen = 2; }},
        {"make text of 0 bytes, expected 1..64", [](rask_script_attributes& a) { a.make.text = ""; }},
        {"model confidence 1.5 outside 0..1", [](rask_script_attributes& a) { a.model = {"V70", 1.5f}; }},
        {"class text holds a control character", [](rask_script_attributes& a) { a.vehicle_class.text = "c\tr"; }},
        {"left seat: coordinate -1 outside 0..32767", [](rask_script_attributes& a) { a.left.rect.left = -1; }},
        {"left seat: rectangle [1, 90, 30, 40] is empty", [](rask_script_attributes& a) { a.left.rect.top = 90; }},
        {"right seat: status 3 outside 0..2", [](rask_script_attributes& a) { a.right.status = 3; }},
        {"right seat: confidence 2 outside 0..1", [](rask_script_attributes& a) { a.right.confidence = 2.0f; }},
    };
    for (const bad_attributes& c : cases) {
        SCOPED_TRACE(c.error);
        // A valid base with a windscreen, so the seat checks run and each case spoils exactly one
        // value.
        rask_script_attributes attributes{};
        attributes.make = {"Skoda", 0.9f};
        attributes.windscreen = 1;
        attributes.left = {{1, 2, 30, 40}, 0, 0.5f};
        attributes.right = {{1, 2, 30, 40}, 0, 0.5f};
        c.spoil(attributes);
        rask_script_plate plate = Plate("AB 1", 100, 100);
        plate.attributes = &attributes;
        error.reset();
        // RaskControlScriptAdd must refuse the spoiled attributes with exactly this message.
        EXPECT_EQ(RaskControlScriptAdd(0, &plate, &error.record), -1);
        EXPECT_EQ(error.str(), c.error);
        // A minimal vehicle ending at x 100 after 1000, 50 wide, so that only the attributes can
        // be refused.
        rask_script_vehicle vehicle{};
        vehicle.text = "AB 1";
        vehicle.end[0] = 100;
        vehicle.duration = 1000;
        vehicle.width[0] = 50;
        vehicle.attributes = &attributes;
        error.reset();
        // RaskControlScriptAddVehicle must refuse the same attributes with the same message.
        EXPECT_EQ(RaskControlScriptAddVehicle(&vehicle, &error.record), -1);
        EXPECT_EQ(error.str(), c.error);
    }
    // Seats are not looked at without a windscreen.
    rask_script_attributes attributes{};
    // The windscreen stays 0 from zero-initialisation, so this out-of-range status is never
    // checked and the add succeeds.
    attributes.right.status = 9;
    rask_script_plate plate = Plate("AB 1", 100, 100);
    plate.attributes = &attributes;
    EXPECT_EQ(RaskControlScriptAdd(0, &plate, &error.record), 0) << error.str();
}

} // namespace
