// Opening and releasing the make/model and seat-belt recognisers: both opens
// take the same arguments and are checked alike, so every case runs against
// both. A valid open gives a live handle counted by its kind until ObelRls
// (or the release operation) ends it; every refusal names its cause and
// leaves nothing live.
#include "obel_test_support.h"

#include "rask/dnnconf.h"
#include "rask/mmr.h"
#include "rask/rask_control.h"
#include "rask/sbr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace obel_testing;

using open_fn = obel_object_s* (*)(void*, uint64_t, const rask_dnnconf_t*, size_t, uint64_t, const rask_logger*,
                                   obel_error*);

// Pairs each open function with the prefix its refusals carry ("call") and the name that selects
// its live-object count, its module and the test's name suffix ("kind").
struct recogniser_open {
    const char* call;
    const char* kind;
    open_fn open;
};

// gtest prints parameters through this overload in failure output, so a failing case names the
// call instead of dumping the struct's bytes.
void PrintTo(const recogniser_open& o, std::ostream* os)
{
    *os << o.call;
}

// Every TEST_P below runs once for each entry, so both recognisers meet the same checks.
const recogniser_open kOpens[] = {{"MmrOpen", "mmr", &MmrOpen}, {"SbrOpen", "sbr", &SbrOpen}};

// A device record as a unit's configuration reader fills it (flags unset:
// both modes 3; bytes 13..15 and the high nibble of byte 12 not set).
rask_dnnconf_t Device(uint32_t type, int32_t order = 0)
{
    rask_dnnconf_t d;
    // Fills every byte first, so the fields and padding that the lines below leave alone hold
    // nonzero bytes; the opens must still accept the record and judge it by its fields alone.
    std::memset(&d, 0x5A, sizeof d); // what a reader leaves unset is garbage
    d.dev_type = type;
    d.dev_order = order;
    // DeviceRecordsAreCheckedByField refuses 0 and negative values here, so 1 is the smallest
    // accepted count.
    d.caps_count = 1;
    // Both modes accept only 1 or 3, as the refusals below show; 0 and 2 are refused.
    d.fp16 = RaskDNN_MODE_DEFAULT;
    d.int8 = RaskDNN_MODE_DEFAULT;
    // Any value but 1 is refused as "enabled is N, expected 1".
    d.enabled = 1;
    return d;
}

// Parameterised over kOpens: GetParam() supplies the open function, the error prefix and the kind
// being counted.
class VehicleOpenTest : public ::testing::TestWithParam<recogniser_open> {
protected:
    // Each test starts from the same module set, and the counts are recorded as baselines, so
    // TearDown compares against them rather than against zero.
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"mmr", "sbr"});
        mLive = RaskControlLiveObjects(GetParam().kind);
        mStale = RaskControlStaleObjectUses();
    }
    void TearDown() override
    {
        // Clears injected faults first, so a fault armed by one test cannot fail an open in the
        // next.
        RaskControlClearFaults();
        RaskControlForgetModules();
        // Every handle a test opens must be released by its end; the count of live objects of this
        // kind must be back at its baseline.
        EXPECT_EQ(RaskControlLiveObjects(GetParam().kind), mLive);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStale);
    }

    // Passes 0 for each reserved argument, so only the device list and the logger vary; an empty
    // vector may give a null data() with size 0, which the first list below must accept.
    obel_object_s* open(const std::vector<rask_dnnconf_t>& devices, const rask_logger* logger = _G_Rask_stderr_logger)
    {
        return GetParam().open(nullptr, 0, devices.data(), devices.size(), 0, logger, &error.record);
    }

    int64_t mLive = 0;
    uint64_t mStale = 0;
    error_record error;
};

TEST_P(VehicleOpenTest, OpensOnAnyKnownDevicesAndCountsByKind)
{
    // An empty list, a single CPU, and three other device types with orders 1 and -1, so a
    // negative order is also accepted.
    const std::vector<std::vector<rask_dnnconf_t>> lists = {
        {},
        {Device(RaskDNN_DEV_CPU)},
        {Device(RaskDNN_DEV_INTEL_GPU, 1), Device(RaskDNN_DEV_NVIDIA_GPU, -1), Device(RaskDNN_DEV_INTEL_VPU_HDDL)},
    };
    for (const auto& devices : lists) {
        obel_object_s* handle = open(devices);
        // Each open must add exactly one live handle of this kind, and ObelRls must take it away
        // again.
        ASSERT_NE(handle, nullptr) << error.str();
        EXPECT_EQ(RaskControlLiveObjects(GetParam().kind), mLive + 1);
        ObelRls(handle);
        EXPECT_EQ(RaskControlLiveObjects(GetParam().kind), mLive);
    }

    // Null logger and null array with no records; modes switched on.
    rask_dnnconf_t on = Device(RaskDNN_DEV_NVIDIA_DLA);
    // Mode 1 is the other accepted value, so this record covers the switched-on path as well.
    on.fp16 = RaskDNN_MODE_ON;
    on.int8 = RaskDNN_MODE_ON;
    // A null array with a count of 0 and a null logger are both accepted.
    obel_object_s* a = GetParam().open(nullptr, 0, nullptr, 0, 0, nullptr, &error.record);
    obel_object_s* b = open({on});
    ASSERT_NE(a, nullptr) << error.str();
    ASSERT_NE(b, nullptr) << error.str();
    // Two handles live at once count as two, so the count tracks holds, not kinds.
    EXPECT_EQ(RaskControlLiveObjects(GetParam().kind), mLive + 2);
    // The release operation ends a hold just as ObelRls does.
    EXPECT_EQ(Release(a), 0);
    ObelRls(b);
}

TEST_P(VehicleOpenTest, ReleasedHandleIsStale)
{
    obel_object_s* handle = open({Device(RaskDNN_DEV_CPU)});
    ASSERT_NE(handle, nullptr) << error.str();
    ObelRls(handle);
    // The second release of a freed handle is not a normal release: it adds one to the stale-use
    // count.
    ObelRls(handle);
    EXPECT_EQ(RaskControlStaleObjectUses(), mStale + 1);
    // Raises the baseline by the one stale use this test expects, so TearDown's check still holds.
    mStale += 1;
    // A null handle counts neither as a release nor as a stale use.
    ObelRls(nullptr); // ignored
}

// Each case spoils one field of an otherwise valid record, so the message shows which field check
// fires.
struct device_refusal {
    const char* text; // after "<call>: "
    std::function<void(rask_dnnconf_t&)> spoil;
};

TEST_P(VehicleOpenTest, DeviceRecordsAreCheckedByField)
{
    const device_refusal cases[] = {
        {"device 1: unknown device type 6", [](rask_dnnconf_t& d) { d.dev_type = 6; }},
        {"device 1: caps_count 0, expected above 0", [](rask_dnnconf_t& d) { d.caps_count = 0; }},
        {"device 1: caps_count -2, expected above 0", [](rask_dnnconf_t& d) { d.caps_count = -2; }},
        {"device 1: half-precision mode 0, expected 1 or 3", [](rask_dnnconf_t& d) { d.fp16 = 0; }},
        {"device 1: half-precision mode 2, expected 1 or 3", [](rask_dnnconf_t& d) { d.fp16 = 2; }},
        {"device 1: 8-bit integer mode 0, expected 1 or 3", [](rask_dnnconf_t& d) { d.int8 = 0; }},
        {"device 1: enabled is 0, expected 1", [](rask_dnnconf_t& d) { d.enabled = 0; }},
    };
    for (const device_refusal& c : cases) {
        SCOPED_TRACE(c.text);
        // The second record is spoiled and reported as "device 1", so records are numbered from 0
        // in the messages.
        std::vector<rask_dnnconf_t> devices = {Device(RaskDNN_DEV_CPU), Device(RaskDNN_DEV_CPU, 1)};
        c.spoil(devices[1]);
        // Resets the record, so the string compared belongs to this open alone.
        error.reset();
        EXPECT_EQ(open(devices), nullptr);
        // Full text, for example "MmrOpen: device 1: caps_count 0, expected above 0".
        EXPECT_EQ(error.str(), std::string(GetParam().call) + ": " + c.text);
    }
}

TEST_P(VehicleOpenTest, ArgumentsAreRefusedWithTheirCause)
{
    const std::string call = GetParam().call;
    const open_fn fn = GetParam().open;
    const rask_dnnconf_t cpu = Device(RaskDNN_DEV_CPU);
    // One record more than the limit of 64.
    const std::vector<rask_dnnconf_t> many(65, cpu);
    // Its address gives the first reserved argument a non-null value.
    int context = 0;
    struct refusal {
        std::string text;
        std::function<obel_object_s*(obel_error*)> call;
    };
    // Each of the three reserved arguments is refused alone with the same text, followed by a null
    // array with a nonzero count and an oversized array.
    const refusal cases[] = {
        {call + ": reserved arguments must be 0",
         [&](obel_error* e) { return fn(&context, 0, &cpu, 1, 0, nullptr, e); }},
        {call + ": reserved arguments must be 0", [&](obel_error* e) { return fn(nullptr, 1, &cpu, 1, 0, nullptr, e); }},
        {call + ": reserved arguments must be 0", [&](obel_error* e) { return fn(nullptr, 0, &cpu, 1, 2, nullptr, e); }},
        {call + ": null device array with 2 records",
         [&](obel_error* e) { return fn(nullptr, 0, nullptr, 2, 0, nullptr, e); }},
        {call + ": 65 device records, at most 64",
         [&](obel_error* e) { return fn(nullptr, 0, many.data(), many.size(), 0, nullptr, e); }},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        error.reset();
        EXPECT_EQ(c.call(&error.record), nullptr);
        EXPECT_EQ(error.str(), c.text);
    }

    // The address of an int posing as a logger: the refusal says which logger is accepted.
    const int notALogger = 0;
    error.reset();
    EXPECT_EQ(open({cpu}, reinterpret_cast<const rask_logger*>(&notALogger)), nullptr);
    // Only the fixed start and end of the message are compared; the text between them is not
    // checked.
    EXPECT_NE(error.str().find(call + ": logger "), std::string::npos) << error.str();
    EXPECT_NE(error.str().find("is not _G_Rask_stderr_logger"), std::string::npos) << error.str();

    // A null error record is allowed.
    EXPECT_EQ(fn(&context, 0, &cpu, 1, 0, nullptr, nullptr), nullptr);
}

TEST_P(VehicleOpenTest, ModuleMustBeLoaded)
{
    RaskControlForgetModules();
    // The other recogniser's module does not serve this one.
    LoadModules({std::string(GetParam().kind) == "mmr" ? "sbr" : "mmr"});
    EXPECT_EQ(open({Device(RaskDNN_DEV_CPU)}), nullptr);
    // The message names the missing module's kind in angle brackets, for example "SbrOpen: module
    // <sbr> is not loaded".
    EXPECT_EQ(error.str(), std::string(GetParam().call) + ": module <" + GetParam().kind + "> is not loaded");

    // The module check is made at each open, so loading now lets the next open succeed without
    // restarting anything.
    LoadModules({GetParam().kind});
    obel_object_s* handle = open({Device(RaskDNN_DEV_CPU)});
    ASSERT_NE(handle, nullptr) << error.str();
    ObelRls(handle);
}

TEST_P(VehicleOpenTest, FaultPointFailsTheOpen)
{
    // Armed this way, the fault fails only the first open: the second open below succeeds.
    RaskControlFail(GetParam().call, 0, 1);
    EXPECT_EQ(open({Device(RaskDNN_DEV_CPU)}), nullptr);
    EXPECT_EQ(error.str(), std::string(GetParam().call) + ": refused (injected fault)");
    obel_object_s* handle = open({Device(RaskDNN_DEV_CPU)});
    ASSERT_NE(handle, nullptr) << error.str();
    ObelRls(handle);
}

TEST_P(VehicleOpenTest, RecognisersAreNotPlateRecognisers)
{
    // An empty device list still gives a handle, so the checks below are not confused by a failed
    // open.
    obel_object_s* handle = open({});
    ASSERT_NE(handle, nullptr) << error.str();
    // No plate operation can be looked up on it, and the plate control calls
    // do not take it.
    obel_binding binding{};
    // The plate interface's apply-parameters method cannot be found on a recogniser handle.
    EXPECT_EQ(Lookup<RaskprincApplyparam_fn>(handle, RASKPRINC_IFACE, RASKPRINC_M_APPLYPARAM, &binding), nullptr);
    // The plate control call refuses the handle with -1 instead of reporting a track count.
    EXPECT_EQ(RaskControlPlateOpenTracks(handle), -1);
    EXPECT_EQ(Release(handle), 0);
}

// The name generator uses the kind, so the instances are named ".../mmr" and ".../sbr" rather than
// by index.
INSTANTIATE_TEST_SUITE_P(BothRecognisers, VehicleOpenTest, ::testing::ValuesIn(kOpens),
                         [](const ::testing::TestParamInfo<recogniser_open>& info) { return std::string(info.param.kind); });

} // namespace
