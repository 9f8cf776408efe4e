#include "observation_kit.h"

#include "tarvo/support/anpr_unit/track/observation_weight.h"

#include <cmath>
#include <limits>

namespace {

using namespace observation_testing;
using Tarvo::Support::AnprUnit::ObservationWeight;

rask_plate_info_spec withConfidences(std::initializer_list<float> confidences)
{
    rask_plate_info_spec spec{};
    for (float c : confidences)
        spec.chars[spec.char_count++].confidence = c;
    return spec;
}

TEST(ObservationWeight, ProductOfCharacterConfidences)
{
    struct row {
        const char* name;
        std::initializer_list<float> confidences;
        int weight;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const row rows[] = {
        {"no character records", {}, 255},
        {"all certain", {1, 1, 1, 1, 1, 1, 1}, 255},
        {"product 0.98", {1, 0.98f, 1}, 55},
        {"product 0.97", {0.97f, 1}, 0},
        {"product 0.5", {0.5f}, 0},
        {"stops below 0.001 before a wild factor", {0.0001f, 1.0e6f}, 0},
        // Not produced by a sane library, but must not wrap the 8 bits.
        {"confidence above 1 clamps", {1.01f}, 255},
        {"NaN confidence", {nan}, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(ObservationWeight(withConfidences(r.confidences)), r.weight) << r.name;
}

// A count past the record's 99 character slots used to walk on into the
// bytes after them (here zeros, which would weigh 0).
TEST(ObservationWeight, CountPastTheRecordIsCapped)
{
    rask_plate_info_spec spec{};
    for (auto& c : spec.chars)
        c.confidence = 1.0f;
    spec.char_count = 1000;
    EXPECT_EQ(ObservationWeight(spec), 255);
}

} // namespace
