// Making a plate engine adapter: the parameter sequences the recogniser
// receives, module loading, masks at the edge of the frame, the numbering
// of adapters.
#include "engine_create_kit.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Tests how Engine__Create turns an engine configuration and a frame size into an adapter: the
// parameter lines and call journal the recogniser receives, the open parameters and adapter
// getters that follow, the modules loaded per template, the log lines at each step, and the cases
// that return nullptr. Each test reads the fixture's control counters (plate opens, live
// recognisers, loaded modules) before and after a creation to see what changed. Some tests first
// make the fixture forget its modules or refuse a named step, so a failed creation can be checked
// to load, open and number nothing.
TEST_F(EngineCreate, DefaultConfigurationParameterSequence)
{
    // With the default configuration the processing region is the whole 1280 x 720 frame, so the
    // roi below runs from 0, 0 to the last column 1279 and the last row 719.
    const auto adapter = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    // The test uses the current open count as the serial of the open just made, to look up that
    // open's parameter lines and open parameters.
    const std::uint64_t serial = RaskControlPlateOpens();
    EXPECT_EQ(RaskControlPlateParamLines(serial), kDefaultSequence);

    const kovprinc_open_params p = openParams(serial);
    EXPECT_EQ(p.setting_18, 13u);
    EXPECT_EQ(p.setting_1c, 40u);
    EXPECT_EQ(p.roi[0], 0);
    EXPECT_EQ(p.roi[1], 0);
    EXPECT_EQ(p.roi[2], 1279);
    EXPECT_EQ(p.roi[3], 719);
    EXPECT_EQ(p.setting_168, 1u);
    EXPECT_EQ(p.plate_width_max, 70u);
    EXPECT_EQ(p.plate_width_min, 40u);
    EXPECT_EQ(p.validity_min, 45u);
    EXPECT_EQ(p.setting_1a0, 1u);
    EXPECT_EQ(p.log_settings, 0u);

    const engine& e = asEngine(adapter);
    EXPECT_TRUE(e.getScenesOn());
    EXPECT_TRUE(e.getTracksOn());
    EXPECT_EQ(e.getKeepUs(), 250000u);
    EXPECT_EQ(e.getValidityMin(), 45);
    EXPECT_EQ(e.getSizeMin(), 0);
    // Exactly one recogniser more than the fixture's baseline stays alive while the adapter
    // exists.
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers + 1);
}

TEST_F(EngineCreate, FullConfigurationParameterSequence)
{
    const auto adapter = Engine__Create(fullConf(), 640, 360);
    ASSERT_NE(adapter, nullptr) << log.dump();
    const std::uint64_t serial = RaskControlPlateOpens();
    EXPECT_EQ(RaskControlPlateParamLines(serial), kFullSequence);

    // The values behind the pointers, and the callbacks by address.
    const auto calls = journal(serial);
    // The journal indexes used below follow kFullSequence, so a journal of a different length
    // would misplace every index checked.
    ASSERT_EQ(calls.size(), kFullSequence.size());
    EXPECT_EQ(calls[1].scale[0], 2.0);
    EXPECT_EQ(calls[1].scale[1], 2.0);
    EXPECT_EQ(calls[7].mask_width, 640u);
    EXPECT_EQ(calls[7].mask_height, 360u);
    // 401 and 251 are the inclusive width and height of the roi asserted below (500 - 100 + 1 and
    // 300 - 50 + 1), and 10 x 10 pixels of that area are not counted as searched.
    EXPECT_EQ(calls[7].mask_searched, 401u * 251u - 10u * 10u);
    EXPECT_EQ(calls[12].value, 1u); // SETKOVI count
    // Calls 13 to 16 pass the Tracking callbacks, and comparing addresses shows the recogniser
    // receives these exact functions.
    EXPECT_EQ(calls[13].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_init));
    EXPECT_EQ(calls[14].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_fini));
    EXPECT_EQ(calls[15].value,
              reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_superposition));
    EXPECT_EQ(calls[16].value, reinterpret_cast<std::uintptr_t>(&Tracking::_T_do_dynamic_bestframe));

    const kovprinc_open_params p = openParams(serial);
    EXPECT_EQ(p.roi[0], 100);
    EXPECT_EQ(p.roi[1], 50);
    EXPECT_EQ(p.roi[2], 500);
    EXPECT_EQ(p.roi[3], 300);
    EXPECT_EQ(p.plate_width_max, 62u);
    EXPECT_EQ(p.plate_width_min, 20u);
    EXPECT_EQ(p.validity_min, 60u);
    EXPECT_EQ(p.log_settings, 1u);
    // With log_settings 1, the debug directory exists once creation has finished.
    EXPECT_TRUE(Tarvo::Support::Fs__TestDirPath("/var/tmp/kov2/debug/"));

    const engine& e = asEngine(adapter);
    EXPECT_FALSE(e.getScenesOn());
    EXPECT_TRUE(e.getTracksOn());
    EXPECT_EQ(e.getKeepUs(), 500000u);
    EXPECT_EQ(e.getValidityMin(), 60);
    EXPECT_EQ(e.getSizeMin(), 3);
    // The full configuration's templates load these three modules; the log test below shows the
    // SETKOVI step reporting <ru de>.
    EXPECT_TRUE(RaskControlModuleLoaded("kov"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-cis"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-eu"));
}

TEST_F(EngineCreate, SuccessLogsItsSteps)
{
    const auto adapter = Engine__Create(fullConf(), 640, 360);
    ASSERT_NE(adapter, nullptr);
    for (const auto& [level, message] : std::vector<std::pair<int, std::string>>{
             {4, "exec"},
             {4, "exec: _T_load_obel_modules"},
             {4, "rect-mask: [100, 50, 500, 300]"},
             {2, "plate size scaled from [40, 70]  to [20, 62]"},
             {4, "exec: KovprincOpen_v2"},
             {4, "done: KovprincOpen_v2"},
             {4, "exec: SETKOVI"},
             {3, "done: SETKOVI <ru de>"},
             {4, "exec: engine::engine"},
         })
        EXPECT_TRUE(log.has(level, "Engine__Create", message)) << message << "\n" << log.dump();
    // On a successful creation, no captured log line may contain fail.
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
}

TEST_F(EngineCreate, DestroyingTheAdapterReleasesTheRecogniser)
{
    auto adapter = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers + 1);
    // Resetting the unique_ptr destroys the adapter, which must close its recogniser so that the
    // live count returns to the baseline.
    adapter.reset();
    EXPECT_EQ(RaskControlLiveObjects("kov"), mLiveRecognisers);
}

TEST_F(EngineCreate, ModuleLoadingStopsAtTheFirstRefusedModule)
{
    RaskControlForgetModules();
    // Loading kov-eu is refused; with templates ru de us the test expects kov-na never to be
    // loaded, and creation to return nullptr.
    RaskControlFail("kov-eu", 0, 1);
    engine_conf conf = defaultConf();
    conf.templates = "ru de us";
    EXPECT_EQ(Engine__Create(conf, 1280, 720), nullptr);
    EXPECT_TRUE(RaskControlModuleLoaded("kov"));
    EXPECT_TRUE(RaskControlModuleLoaded("kov-cis"));
    EXPECT_FALSE(RaskControlModuleLoaded("kov-na"));
    EXPECT_TRUE(log.has(1, "Engine__Create", "fail: _T_load_obel_modules")) << log.dump();
}

TEST_F(EngineCreate, ModuleDirectoryTooLongLoadsNothing)
{
    // The variable is saved here and restored before any assertion, so an early return from a
    // failed ASSERT cannot leave the 100-character value set for later tests.
    const char* home = std::getenv("TARVO_DIST_HOME");
    const std::string saved = home != nullptr ? home : "";
    // A 100-character directory makes the module path overflow its buffer, so snprintf reports the
    // buffer too small and no module loads.
    setenv("TARVO_DIST_HOME", std::string(100, 'r').c_str(), 1);
    RaskControlForgetModules();
    const std::uint64_t opens = RaskControlPlateOpens();

    const auto adapter = Engine__Create(defaultConf(), 1280, 720);

    if (home != nullptr)
        setenv("TARVO_DIST_HOME", saved.c_str(), 1);
    else
        unsetenv("TARVO_DIST_HOME");
    EXPECT_EQ(adapter, nullptr);
    EXPECT_TRUE(log.has(1, "_T_load_obel_modules", "fail: snprintf (buffer too small)")) << log.dump();
    EXPECT_TRUE(log.has(1, "Engine__Create", "fail: _T_load_obel_modules")) << log.dump();
    EXPECT_FALSE(RaskControlModuleLoaded("kov"));
    // The open count is unchanged, because a module failure stops creation before the recogniser
    // is opened.
    EXPECT_EQ(RaskControlPlateOpens(), opens);
}

// An include polygon wholly right of the frame leaves a one-column
// processing region at the frame's edge, which the recogniser accepts; a
// mask resolution of width 0 leaves the points unscaled.
TEST_F(EngineCreate, DegenerateMasksStillGiveAnAdapter)
{
    engine_conf conf = defaultConf();
    // All three points lie at x 1400 to 1500, past the last column 1279 of a 1280-wide frame, so
    // left and right both clamp to 1279 and only rows 100 to 200 remain.
    conf.mask.include_mask = {{1400, 100}, {1500, 100}, {1500, 200}};
    auto adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    kovprinc_open_params p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.roi[0], 1279);
    EXPECT_EQ(p.roi[1], 100);
    EXPECT_EQ(p.roi[2], 1279);
    EXPECT_EQ(p.roi[3], 200);
    EXPECT_TRUE(log.has(4, "Engine__Create", "rect-mask: [1279, 100, 1279, 200]")) << log.dump();
    adapter.reset();

    conf.mask.include_mask = {{100, 100}, {300, 100}, {300, 200}};
    // A resolution width of 0 disables scaling, so the points keep their values 100 to 300 even
    // though the frame is 1280 x 720.
    conf.mask.res_w = 0;
    conf.mask.res_h = 0;
    adapter = Engine__Create(conf, 1280, 720);
    ASSERT_NE(adapter, nullptr) << log.dump();
    p = openParams(RaskControlPlateOpens());
    EXPECT_EQ(p.roi[0], 100);
    EXPECT_EQ(p.roi[2], 300);
    EXPECT_EQ(p.roi[3], 200);
}

TEST_F(EngineCreate, EmptyTemplatesCreateNothing)
{
    RaskControlForgetModules();
    const std::uint64_t opens = RaskControlPlateOpens();
    engine_conf conf = defaultConf();
    conf.templates.clear();
    // An empty template list is a warning, not a failure: nothing loads, no recogniser opens, and
    // no log line contains fail.
    EXPECT_EQ(Engine__Create(conf, 1280, 720), nullptr);
    EXPECT_EQ(log.count("warn: no templates"), 1u);
    EXPECT_TRUE(log.has(2, "Engine__Create", "warn: no templates"));
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
    EXPECT_FALSE(RaskControlModuleLoaded("kov"));
    EXPECT_EQ(RaskControlPlateOpens(), opens);
}

TEST_F(EngineCreate, AdaptersAreNumberedInCreationOrderAndWrap)
{
    auto first = Engine__Create(defaultConf(), 1280, 720);
    ASSERT_NE(first, nullptr);
    // getRef is 8 bits wide, so numbers wrap modulo 256; the loop compares against base + i cast
    // back to std::uint8_t, so base 250 with i 6 gives 0.
    const std::uint8_t base = asEngine(first).getRef();
    first.reset();

    // A failed creation takes no number.
    RaskControlFail("KovprincOpen_v2", 0, 1);
    // The next successful creation must get base + 1, which proves that this failed creation took
    // no number.
    EXPECT_EQ(Engine__Create(defaultConf(), 1280, 720), nullptr);

    // 256 creations cover a full wrap, so the last one gets base again.
    for (int i = 1; i <= 256; ++i) {
        const auto adapter = Engine__Create(defaultConf(), 1280, 720);
        ASSERT_NE(adapter, nullptr);
        ASSERT_EQ(asEngine(adapter).getRef(), static_cast<std::uint8_t>(base + i)) << i;
    }
}

TEST_F(EngineCreate, ConcurrentCreationsGetDistinctNumbers)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 16;
    // Each thread writes only its own inner vector, so the pushes need no lock.
    std::vector<std::vector<std::unique_ptr<engine_like>>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(Engine__Create(defaultConf(), 1280, 720));
        });
    for (auto& thread : threads)
        thread.join();

    std::set<int> refs;
    for (const auto& adapters : made)
        for (const auto& adapter : adapters) {
            ASSERT_NE(adapter, nullptr);
            refs.insert(asEngine(adapter).getRef());
        }
    // 64 creations stay under 256, so every ref must differ, and a duplicate would mean two
    // threads took the same number.
    EXPECT_EQ(refs.size(), static_cast<std::size_t>(kThreads * kEach));
}

} // namespace
