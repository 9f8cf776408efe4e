#include "tarvo/support/anpr_unit/blob/plate_dist.h"

#include <gtest/gtest.h>

namespace {

using Tarvo::Support::AnprUnit::PlateDist;

TEST(PlateDist, ReadingAgainstTrack)
{
    constexpr std::uint32_t kVN = 704u << 20;
    constexpr std::uint32_t kDE = 276u << 20;
    struct row {
        const wchar_t* observed;
        std::uint32_t observedTemplate;
        const wchar_t* track;
        std::uint32_t trackTemplate;
        int dist;
    };
    const row rows[] = {
        {L"AB1234C", kVN, L"AB1234C", kVN, 99},
        {L"AB1234C", kDE, L"AB1234C", kVN, 42},
        // An unread character in the reading gains nothing...
        {L"AB*234C", kVN, L"AB1234C", kVN, 92},
        // ...one the track could not read gains half.
        {L"AB1234C", kVN, L"AB*234C", kVN, 95},
        {L"AB*234C", kVN, L"AB*234C", kVN, 99},
        // First and last characters count once more.
        {L"*B1234C", kVN, L"AB1234C", kVN, 91},
        // The best alignment of the shorter text counts, scaled by the longer.
        {L"XAB1234C", kVN, L"AB1234C", kVN, 92},
        {L"B123", kVN, L"AB1*3", kVN, 84},
        {L"B*23", kVN, L"AB123", kVN, 80},
        {L"", kVN, L"", kVN, 0},
        {L"", kVN, L"ABC", kVN, 54},
        {L"ABC", kVN, L"", kDE, 0},
        {L"XYZ", kDE, L"ABC", kVN, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(PlateDist(r.observed, r.observedTemplate, r.track, r.trackTemplate), r.dist)
            << "reading " << testing::PrintToString(std::wstring(r.observed)) << " track "
            << testing::PrintToString(std::wstring(r.track));
    }
    EXPECT_EQ(PlateDist(nullptr, kVN, nullptr, kVN), 0);
}

} // namespace
