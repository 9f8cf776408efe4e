// The test plug-in loaded the way the host loads a deliverable: dlopen with
// RTLD_NOW | RTLD_LOCAL, the three entry points resolved by name. Every test
// loads its own copy and unloads it again, so each starts from a library that
// has never been initialised.
#include "plenar_testing/dynamic_symbols.h"
#include "plenar_testing/log_capture.h"
#include "tarvo/bundle_like.h"
#include "tarvo/unit_like.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>

namespace {

using plenar_testing::log_capture;

constexpr const char* kPluginPath = PLENAR_TEST_BUNDLE_PATH;

// One loaded copy of the plug-in; unloads it on destruction unless already
// unloaded.
class loaded_bundle {
public:
    loaded_bundle() : mHandle(dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL))
    {
        if (mHandle == nullptr) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }
        init = reinterpret_cast<Tarvo::bundle_init_fn>(dlsym(mHandle, "PlenarBundleInit"));
        get = reinterpret_cast<Tarvo::bundle_get_fn>(dlsym(mHandle, "PlenarBundleGet"));
        fini = reinterpret_cast<Tarvo::bundle_fini_fn>(dlsym(mHandle, "PlenarBundleFini"));
        if (init == nullptr || get == nullptr || fini == nullptr)
            ADD_FAILURE() << "an entry point is missing";
    }
    ~loaded_bundle() { unload(); }
    loaded_bundle(const loaded_bundle&) = delete;
    loaded_bundle& operator=(const loaded_bundle&) = delete;

    bool loaded() const { return init != nullptr && get != nullptr && fini != nullptr; }

    void unload()
    {
        if (mHandle != nullptr) {
            EXPECT_EQ(dlclose(mHandle), 0) << dlerror();
        }
        mHandle = nullptr;
        init = nullptr;
        get = nullptr;
        fini = nullptr;
    }

    Tarvo::bundle_init_fn init = nullptr;
    Tarvo::bundle_get_fn get = nullptr;
    Tarvo::bundle_fini_fn fini = nullptr;

private:
    void* mHandle;
};

// Any non-null pointer will do: the bundle only records it.
int gHost;
void* const kHost = &gHost;

// Names of the plug-in's dynamic symbols, as nm lists them with `options`.
std::set<std::string> DynamicSymbols(const std::string& options)
{
    return plenar_testing::DynamicSymbols(PLENAR_NM, kPluginPath, options);
}

std::string Name(const Tarvo::unit_like* unit)
{
    return unit != nullptr ? unit->getName() : "(no unit)";
}

TEST(BundlePlugin, ExportsExactlyTheThreeEntryPoints)
{
    const std::set<std::string> expected{"PlenarBundleFini", "PlenarBundleGet", "PlenarBundleInit"};
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);
}

// Log lines written inside the plug-in must reach the process's logging
// library: the plug-in carries no copy of LogWrite of its own.
TEST(BundlePlugin, LogsThroughTheSharedLoggingLibrary)
{
    EXPECT_EQ(DynamicSymbols("--undefined-only").count("LogWrite"), 1u);

    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_FALSE(lib.init(nullptr));
    EXPECT_TRUE(log.has(1, "initBundle", "fail: kS_INVALID_PARAMS (aBundleHost)")) << log.dump();
}

TEST(BundlePlugin, InitWithNullHostInstallsNothing)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_FALSE(lib.init(nullptr));
    EXPECT_EQ(lib.get(), nullptr);
    EXPECT_EQ(log.count(1, "initBundle", "fail: kS_INVALID_PARAMS (aBundleHost)"), 1u) << log.dump();
    EXPECT_TRUE(lib.init(kHost));
    lib.fini();
}

TEST(BundlePlugin, GetAndFiniBeforeInitDoNothing)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(lib.get(), nullptr);
    lib.fini();
    EXPECT_EQ(lib.get(), nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.dump();
    EXPECT_TRUE(lib.init(kHost));
    EXPECT_NE(lib.get(), nullptr);
    lib.fini();
}

TEST(BundlePlugin, SecondInitFailsAndKeepsTheFirstBundle)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.init(kHost));
    Tarvo::bundle_like* first = lib.get();
    ASSERT_NE(first, nullptr);

    EXPECT_FALSE(lib.init(kHost));
    EXPECT_EQ(log.count(1, "initBundle", "fail: kS_INVALID_OPERATION"), 1u) << log.dump();
    EXPECT_EQ(log.count("fail: initCore"), 0u) << log.dump();
    EXPECT_EQ(lib.get(), first);

    Tarvo::unit_like* unit = first->createUnit("probe", "still-here", "{}");
    EXPECT_EQ(Name(unit), "still-here");
    if (unit != nullptr)
        unit->destroy();
    lib.fini();
    EXPECT_EQ(lib.get(), nullptr);
}

TEST(BundlePlugin, InitAfterFiniInstallsANewBundle)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.init(kHost));
    lib.fini();
    EXPECT_EQ(lib.get(), nullptr);

    // The host record was cleared with the first bundle: the new one builds
    // without an initCore complaint.
    ASSERT_TRUE(lib.init(kHost));
    Tarvo::bundle_like* second = lib.get();
    ASSERT_NE(second, nullptr);
    Tarvo::unit_like* unit = second->createUnit("probe", "after-reinit", nullptr);
    EXPECT_EQ(Name(unit), "after-reinit");
    if (unit != nullptr)
        unit->destroy();
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
    lib.fini();
}

TEST(BundlePlugin, BundleAnswersItsOwnNamesOnly)
{
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.init(kHost));
    Tarvo::bundle_like* bundle = lib.get();
    ASSERT_NE(bundle, nullptr);

    EXPECT_EQ(bundle->queryLike("like"), static_cast<void*>(bundle));
    EXPECT_EQ(bundle->queryLike("bundle_like"), static_cast<void*>(bundle));
    EXPECT_EQ(bundle->queryConstLike("like"), static_cast<const void*>(bundle));
    EXPECT_EQ(bundle->queryConstLike("bundle_like"), static_cast<const void*>(bundle));
    for (const char* name : {static_cast<const char*>(nullptr), "unit_like", "Bundle_like", "LIKE",
                             "unit_factory_like", "destroyable_like", ""}) {
        EXPECT_EQ(bundle->queryLike(name), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(bundle->queryConstLike(name), nullptr) << (name ? name : "(null)");
    }
    lib.fini();
}

TEST(BundlePlugin, CreatesUnitsOfTheRegisteredTypeOnly)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.init(kHost));
    Tarvo::bundle_like* bundle = lib.get();
    ASSERT_NE(bundle, nullptr);

    Tarvo::unit_like* unit = bundle->createUnit("probe", "cam-1 [north]", "{\"a\":1}");
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->getName(), "cam-1 [north]");
    EXPECT_EQ(unit->queryLike("like"), static_cast<void*>(unit));
    EXPECT_EQ(unit->queryLike("unit_like"), static_cast<void*>(unit));
    EXPECT_EQ(unit->queryLike("destroyable_like"), static_cast<void*>(unit));
    EXPECT_EQ(unit->queryLike("bundle_like"), nullptr);
    EXPECT_TRUE(log.has(4, "Unit__Create", "done: probe (name:cam-1 [north])")) << log.dump();
    unit->destroy();

    struct refused {
        const char* type;
        const char* message;
    };
    const refused rows[] = {
        {"Probe", "fail: kS_UNSUPPORTED (type:Probe, name:cam-2)"},
        {"PROBE", "fail: kS_UNSUPPORTED (type:PROBE, name:cam-2)"},
        {"probe ", "fail: kS_UNSUPPORTED (type:probe , name:cam-2)"},
        {"anpr", "fail: kS_UNSUPPORTED (type:anpr, name:cam-2)"},
        {"", "fail: kS_UNSUPPORTED (type:, name:cam-2)"},
    };
    for (const auto& row : rows) {
        log.clear();
        EXPECT_EQ(bundle->createUnit(row.type, "cam-2", "{}"), nullptr) << row.type;
        EXPECT_EQ(log.count(1, "createUnit", row.message), 1u) << log.dump();
    }
    lib.fini();
}

// A null type or name must come back as a refusal, not as a crash or an
// exception thrown into the host; a null conf is the factory's to handle.
TEST(BundlePlugin, NullTypeOrNameIsRefused)
{
    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.init(kHost));
    Tarvo::bundle_like* bundle = lib.get();
    ASSERT_NE(bundle, nullptr);

    EXPECT_EQ(bundle->createUnit(nullptr, "cam-3", "{}"), nullptr);
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_INVALID_PARAMS (type)"), 1u) << log.dump();
    EXPECT_EQ(bundle->createUnit("probe", nullptr, "{}"), nullptr);
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_INVALID_PARAMS (name)"), 1u) << log.dump();
    EXPECT_EQ(bundle->createUnit(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_INVALID_PARAMS (type)"), 2u) << log.dump();

    Tarvo::unit_like* unit = bundle->createUnit("probe", "cam-3", nullptr);
    EXPECT_EQ(Name(unit), "cam-3");
    if (unit != nullptr)
        unit->destroy();
    lib.fini();
}

// Unloading with a bundle still installed destroys it (the leak check of the
// sanitizer build sees any bundle left behind) and a new load starts afresh.
TEST(BundlePlugin, UnloadWithABundleInstalledAndReload)
{
    {
        loaded_bundle lib;
        ASSERT_TRUE(lib.loaded());
        ASSERT_TRUE(lib.init(kHost));
        ASSERT_NE(lib.get(), nullptr);
        lib.unload();
    }
    // Really unloaded: nothing keeps the old copy and its state alive.
    void* stale = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    EXPECT_EQ(stale, nullptr);
    if (stale != nullptr)
        dlclose(stale);

    log_capture log;
    loaded_bundle lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(lib.get(), nullptr);
    EXPECT_TRUE(lib.init(kHost));
    EXPECT_NE(lib.get(), nullptr);
    EXPECT_EQ(log.countContaining("fail"), 0u) << log.dump();
    lib.fini();
}

} // namespace
