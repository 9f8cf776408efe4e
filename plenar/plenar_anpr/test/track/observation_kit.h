// Test kit for observation lists, user data and ANPR blobs: a frame blob
// that records its deletion, hand-made observations and result records, and
// a fixture that checks every blob and user data made in a test is gone at
// its end.
#pragma once

#include "rask/kov.h"
#include "tarvo/support/anpr_unit/track/spec_udata.h"
#include "tarvo/support/anpr_unit/track/vrp_static.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace observation_testing {

using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;
using Tarvo::Support::AnprUnit::spec_udata;
using Tarvo::Support::AnprUnit::vrp_static;

// A frame as far as the tracking code sees one: a time stamp and a
// reference count. `deletions`, when given, counts its deletion.
class test_frame final : public Tarvo::Support::blob {
public:
    static blob_ptr make(std::uint64_t ts, int* deletions = nullptr)
    {
        return blob_ptr::adopt(new test_frame(ts, deletions));
    }

private:
    test_frame(std::uint64_t ts, int* deletions)
        : blob(ts, "frame", "FRAME/TEST")
        , mDeletions(deletions)
    {
    }
    ~test_frame() override
    {
        if (mDeletions != nullptr)
            ++*mDeletions;
    }

    int* mDeletions;
};

// Every test ends with exactly the blobs and user data it started with.
class ObservationTest : public ::testing::Test {
protected:
    ~ObservationTest() override
    {
        EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), mBlobsAtStart) << "a blob reference leaked or was lost";
        EXPECT_EQ(Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount(), mUdataAtStart)
            << "a user data reference leaked or was lost";
    }

    long mBlobsAtStart = Tarvo::Support::Internal::BlobLiveCount();
    long mUdataAtStart = Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount();
};

// One reference to a user data, given back through the library's release.
struct udata_releaser {
    void operator()(spec_udata* u) const noexcept { spec_udata::release(u, 0, nullptr); }
};
using udata_ptr = std::unique_ptr<spec_udata, udata_releaser>;

inline udata_ptr newUdata(Tarvo::blob_like* frame)
{
    return udata_ptr(spec_udata::create(frame));
}

// An observation with the fields the merge rules look at; the rest follows
// from the time stamp so that copies are told apart.
inline vrp_static obs(std::uint64_t ts, std::uint8_t weight = 0, std::uint64_t id = 0, const wchar_t* text = L"")
{
    vrp_static o{};
    o.ts = ts;
    o.id = id;
    o.weight = weight;
    o.template_code = static_cast<std::uint32_t>(ts);
    const short y = static_cast<short>(ts);
    o.quad = {{{0, y}, {10, y}, {10, static_cast<short>(y + 5)}, {0, static_cast<short>(y + 5)}}};
    std::wcsncpy(o.text, text, vrp_static::kTextLength - 1);
    return o;
}

inline std::vector<std::uint64_t> timestamps(const std::vector<vrp_static>& list)
{
    std::vector<std::uint64_t> out;
    for (const auto& o : list)
        out.push_back(o.ts);
    return out;
}

inline std::vector<vrp_static> obsList(std::initializer_list<std::uint64_t> ts)
{
    std::vector<vrp_static> out;
    for (std::uint64_t t : ts)
        out.push_back(obs(t));
    return out;
}

// A zeroed result record as RaskresFetchinfo would fill it.
inline std::unique_ptr<rask_result_info> newResult(spec_udata* udata = nullptr, const wchar_t* text = L"",
                                                   std::uint64_t trackId = 0)
{
    auto r = std::make_unique<rask_result_info>();
    std::memset(r.get(), 0, sizeof(rask_result_info));
    r->kind = RASK_RESULT_INFO_KIND;
    r->spec.udata = udata;
    r->spec.track_id = trackId;
    std::wcsncpy(r->spec.text, text, RASK_RESULT_TEXT_LEN);
    return r;
}

} // namespace observation_testing
