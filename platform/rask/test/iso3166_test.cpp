// ISO 3166 country names: every country of the iso-codes data answers with
// its alpha-2 and alpha-3 names, other numbers answer null with a reason,
// texts stay put, and the data file can be named in RASK_ISO_3166_JSON
// (read once per process, so those cases run in child processes).
#include "child_process.h"
#include "obel_test_support.h"

#include "rask/iso3166.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

using obel_testing::error_record;
using obel_testing::temp_dir;

// Environment variable set only in child processes started by DataFileNamedInTheEnvironment. Its
// value, "own" or "broken", picks which child test does the work. Every parent-side test skips
// itself when the variable is set, because a child reads a different data file.
constexpr char kChildVariable[] = "RASK_TEST_ISO_CHILD";

// One expected row: an ISO 3166 numeric code and the alpha-2 and alpha-3 names the library must
// answer for it.
struct country {
    int32_t number;
    const char* alpha2;
    const char* alpha3;
};

TEST(Iso3166, KnownCountriesAnswerTheirNames)
{
    // Inside a child, the data comes from the file named in RASK_ISO_3166_JSON, so these real
    // countries need not be present.
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "a child with its own data file";
    const country countries[] = {
        {276, "DE", "DEU"}, {704, "VN", "VNM"}, {4, "AF", "AFG"},   {643, "RU", "RUS"},
        {840, "US", "USA"}, {124, "CA", "CAN"}, {458, "MY", "MYS"}, {112, "BY", "BLR"},
    };
    for (const country& c : countries) {
        SCOPED_TRACE(c.number);
        error_record error;
        // The first argument is reserved and must be null; the error record receives a reason only
        // when the lookup answers null.
        const rask_iso3166_elem* elem = RaskISO3166elembynum_1(nullptr, c.number, &error.record);
        ASSERT_NE(elem, nullptr) << error.str();
        EXPECT_STREQ(RaskISO3166cname2(elem), c.alpha2);
        EXPECT_STREQ(RaskISO3166cname3(elem), c.alpha3);
        // The same element and texts every time: they live as long as the library.
        EXPECT_EQ(RaskISO3166elembynum_1(nullptr, c.number, &error.record), elem);
        EXPECT_EQ(RaskISO3166cname2(elem), RaskISO3166cname2(elem));
    }
}

TEST(Iso3166, OtherNumbersAnswerNullWithAReason)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "a child with its own data file";
    // Codes that name no country: zero, 999 (three digits but unassigned), 1000 (more than three
    // digits) and the negative of a real code. Each must give its own exact text.
    const struct {
        int32_t number;
        const char* text;
    } cases[] = {
        {0, "no country with numeric code 0"},
        {999, "no country with numeric code 999"},
        {1000, "no country with numeric code 1000"},
        {-276, "no country with numeric code -276"},
    };
    for (const auto& c : cases) {
        error_record error;
        EXPECT_EQ(RaskISO3166elembynum_1(nullptr, c.number, &error.record), nullptr);
        EXPECT_EQ(error.str(), c.text);
    }
    error_record error;
    int context = 0;
    // A non-null reserved argument is refused even for a known code such as 276, and the text
    // names the function rather than the country.
    EXPECT_EQ(RaskISO3166elembynum_1(&context, 276, &error.record), nullptr);
    EXPECT_EQ(error.str(), "RaskISO3166elembynum_1: reserved argument must be 0");
    // A null error record is allowed: the lookup still answers null, with nowhere to write a
    // reason.
    EXPECT_EQ(RaskISO3166elembynum_1(nullptr, 999, nullptr), nullptr);
    // The name accessors accept a null element and answer null instead of dereferencing it.
    EXPECT_EQ(RaskISO3166cname2(nullptr), nullptr);
    EXPECT_EQ(RaskISO3166cname3(nullptr), nullptr);

    // Arms a fault on the next call to the lookup. The call right after the refused one succeeds
    // again, so this fault covers a single call.
    RaskControlFail("RaskISO3166elembynum_1", 0, 1);
    EXPECT_EQ(RaskISO3166elembynum_1(nullptr, 276, &error.record), nullptr);
    EXPECT_EQ(error.str(), "RaskISO3166elembynum_1: refused (injected fault)");
    EXPECT_NE(RaskISO3166elembynum_1(nullptr, 276, &error.record), nullptr);
}

#ifdef RASK_TEST_ISO_3166_JSON
// Checks the library against the whole data file the build names: each listed country answers with
// both names, and every other number from 0 to 999 answers null.
TEST(Iso3166, EveryCountryOfTheDataAnswers)
{
    // Also skipped when RASK_ISO_3166_JSON is set, since the library would then read that file
    // rather than the one this test parses.
    if (std::getenv(kChildVariable) != nullptr || std::getenv("RASK_ISO_3166_JSON") != nullptr)
        GTEST_SKIP() << "a data file of its own";
    std::ifstream in(RASK_TEST_ISO_3166_JSON);
    Json::Value root;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
    std::set<int32_t> numbers;
    for (const Json::Value& entry : root["3166-1"]) {
        // Numeric codes are JSON strings in this data, such as "276", so they are converted with
        // std::stoi.
        const int32_t number = std::stoi(entry["numeric"].asString());
        SCOPED_TRACE(number);
        numbers.insert(number);
        error_record error;
        const rask_iso3166_elem* elem = RaskISO3166elembynum_1(nullptr, number, &error.record);
        ASSERT_NE(elem, nullptr) << error.str();
        // Comparing the returned pointer with a std::string compares the text, not the address.
        EXPECT_EQ(RaskISO3166cname2(elem), entry["alpha_2"].asString());
        EXPECT_EQ(RaskISO3166cname3(elem), entry["alpha_3"].asString());
    }
    // A floor on distinct codes, so a truncated data file fails here instead of passing with only
    // a few checks.
    EXPECT_GE(numbers.size(), 249u);
    // A null error record is passed here, as only the null answer matters for the codes the data
    // does not list.
    for (int32_t n = 0; n < 1000; ++n) {
        if (numbers.count(n) == 0) {
            EXPECT_EQ(RaskISO3166elembynum_1(nullptr, n, nullptr), nullptr) << n;
        }
    }
}
#endif

// True only in a child whose RASK_TEST_ISO_CHILD equals `which`; false in the parent and in a
// child of the other kind.
bool IsChild(const char* which)
{
    const char* value = std::getenv(kChildVariable);
    return value != nullptr && std::string(value) == which;
}

TEST(Iso3166, ChildReadsItsOwnDataFile)
{
    if (!IsChild("own"))
        GTEST_SKIP() << "runs inside Iso3166.DataFileNamedInTheEnvironment";
    error_record error;
    const rask_iso3166_elem* elem = RaskISO3166elembynum_1(nullptr, 901, &error.record);
    ASSERT_NE(elem, nullptr) << error.str();
    EXPECT_STREQ(RaskISO3166cname2(elem), "QQ");
    EXPECT_STREQ(RaskISO3166cname3(elem), "QQQ");
    // Malformed entries and a second entry for a number are skipped.
    for (const int32_t skipped : {902, 903, 904, 905, 906})
        EXPECT_EQ(RaskISO3166elembynum_1(nullptr, skipped, &error.record), nullptr) << skipped;
    // Code 907 is listed twice in own.json, and the first entry, "QR", is the one kept.
    elem = RaskISO3166elembynum_1(nullptr, 907, &error.record);
    ASSERT_NE(elem, nullptr) << error.str();
    EXPECT_STREQ(RaskISO3166cname2(elem), "QR");
    // Germany answers null: the named file replaces the usual data rather than adding to it.
    EXPECT_EQ(RaskISO3166elembynum_1(nullptr, 276, &error.record), nullptr);
}

TEST(Iso3166, ChildWithoutUsableDataFailsGracefully)
{
    // The parent passes the exact text this child must report, so one child test serves every
    // broken file.
    const char* expected = std::getenv("RASK_TEST_ISO_EXPECTED");
    if (!IsChild("broken") || expected == nullptr)
        GTEST_SKIP() << "runs inside Iso3166.DataFileNamedInTheEnvironment";
    // Two calls in a row must give the same text, so a failed load stays failed for the whole
    // process.
    for (int i = 0; i < 2; ++i) {
        error_record error;
        EXPECT_EQ(RaskISO3166elembynum_1(nullptr, 276, &error.record), nullptr);
        EXPECT_EQ(error.str(), expected);
    }
}

// Writes data files into a temporary directory. Each child test then runs in a process of its own,
// with RASK_ISO_3166_JSON naming one file.
TEST(Iso3166, DataFileNamedInTheEnvironment)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "the parent side";
    temp_dir dir;
    // After the first entry, each one breaks a single thing. 902 has a digit in alpha_2, 903 a
    // two-letter alpha_3, 9040 four digits, 905 a number instead of a string, and 906 no alpha_2.
    // 907 appears twice, and the last entry is a bare string.
    dir.write("own.json", R"({"3166-1": [
        {"alpha_2": "QQ", "alpha_3": "QQQ", "numeric": "901", "name": "Testland"},
        {"alpha_2": "Q1", "alpha_3": "QQQ", "numeric": "902"},
        {"alpha_2": "QQ", "alpha_3": "QQ", "numeric": "903"},
        {"alpha_2": "QQ", "alpha_3": "QQQ", "numeric": "9040"},
        {"alpha_2": "QQ", "alpha_3": "QQQ", "numeric": 905},
        {"alpha_3": "QQQ", "numeric": "906"},
        {"alpha_2": "QR", "alpha_3": "QQR", "numeric": "907"},
        {"alpha_2": "QS", "alpha_3": "QQS", "numeric": "907"},
        "not a country"
    ]})");
    dir.write("not-json.json", "{\"3166-1\": [");
    dir.write("empty.json", "{\"3166-1\": []}");
    dir.write("other.json", "{\"639-2\": []}");
    // Prefix of the environment assignment "NAME=value" handed to the child.
    const std::string child = std::string(kChildVariable) + "=";
    EXPECT_TRUE(child_testing::RunChildTest("Iso3166.ChildReadsItsOwnDataFile",
                                            {child + "own", "RASK_ISO_3166_JSON=" + dir.path() + "/own.json"}));

    // Each path paired with the message the child must give. The paths are a missing file,
    // truncated JSON, an empty list, a file without the "3166-1" key, and a directory instead of a
    // regular file.
    const std::pair<std::string, std::string> broken[] = {
        {"/nonexistent/iso.json",
         "ISO 3166 data unavailable: cannot open /nonexistent/iso.json: No such file or directory"},
        {dir.path() + "/not-json.json", "ISO 3166 data unavailable: " + dir.path() + "/not-json.json is not JSON"},
        {dir.path() + "/empty.json", "ISO 3166 data unavailable: " + dir.path() + "/empty.json lists no country"},
        {dir.path() + "/other.json",
         "ISO 3166 data unavailable: " + dir.path() + "/other.json holds no \"3166-1\" list"},
        {dir.path(), "ISO 3166 data unavailable: " + dir.path() + " is not a regular file of at most 16 MiB"},
    };
    // One child per path, because a process keeps the outcome of its first load.
    for (const auto& [path, expected] : broken) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(child_testing::RunChildTest("Iso3166.ChildWithoutUsableDataFailsGracefully",
                                                {child + "broken", "RASK_ISO_3166_JSON=" + path,
                                                 "RASK_TEST_ISO_EXPECTED=" + expected}));
    }
}

} // namespace
