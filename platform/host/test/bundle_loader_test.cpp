#include "plenar_host/bundle_loader.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using plenar_host::bundle_loader;
using plenar_host::BundlePath;
using plenar_host::load_error;

// Sets TARVO_DIST_HOME for one test and puts the old value back.
class dist_home {
public:
    explicit dist_home(const char* value)
    {
        if (const char* old = std::getenv("TARVO_DIST_HOME"))
            mOld = old;
        if (value != nullptr)
            setenv("TARVO_DIST_HOME", value, 1);
        else
            unsetenv("TARVO_DIST_HOME");
    }
    ~dist_home()
    {
        if (mOld)
            setenv("TARVO_DIST_HOME", mOld->c_str(), 1);
        else
            unsetenv("TARVO_DIST_HOME");
    }

private:
    std::optional<std::string> mOld;
};

TEST(BundlePath, StagedNamesAndPaths)
{
    struct row {
        const char* home;
        const char* name;
        const char* path;
    };
    const row rows[] = {
        {"/srv/tarvo", "plenar_anpr", "/srv/tarvo/lib/plenar/plenar_anpr.so"},
        {"/srv/tarvo/", "plenar_mmr_bundle", "/srv/tarvo/lib/plenar/plenar_mmr_bundle.so"},
        {nullptr, "plenar_sbr_bundle", "/opt/tarvo/lib/plenar/plenar_sbr_bundle.so"},
        {"", "plenar_anpr", "/opt/tarvo/lib/plenar/plenar_anpr.so"},
        {"/srv/tarvo", "./build/x.so", "./build/x.so"},
        {"/srv/tarvo", "/abs/y.so", "/abs/y.so"},
    };
    for (const auto& r : rows) {
        dist_home home(r.home);
        EXPECT_EQ(BundlePath(r.name), r.path) << r.name;
    }
    for (const char* bad : {"", ".", ".."})
        EXPECT_THROW(BundlePath(bad), load_error) << bad;
}

bool Loaded(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

TEST(BundleLoader, LoadsCreatesUnitsAndUnloads)
{
    plenar_testing::log_capture log;
    {
        bundle_loader loader(PLENAR_TEST_BUNDLE);
        EXPECT_EQ(loader.path(), PLENAR_TEST_BUNDLE);
        EXPECT_EQ(loader.bundle().queryLike("bundle_like"), static_cast<void*>(&loader.bundle()));
        Tarvo::unit_like* unit = loader.createUnit("probe", "p1", "{}");
        ASSERT_NE(unit, nullptr);
        EXPECT_STREQ(unit->getName(), "p1");
        unit->destroy();
        EXPECT_EQ(loader.createUnit("nope", "p2", "{}"), nullptr);
        EXPECT_TRUE(Loaded(PLENAR_TEST_BUNDLE));
    }
    EXPECT_FALSE(Loaded(PLENAR_TEST_BUNDLE));
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_UNSUPPORTED (type:nope, name:p2)"), 1u) << log.dump();

    // Loaded again from scratch: Init succeeds anew.
    bundle_loader again(PLENAR_TEST_BUNDLE);
    Tarvo::unit_like* fresh = again.createUnit("probe", "p3", nullptr);
    ASSERT_NE(fresh, nullptr);
    fresh->destroy();
}

TEST(BundleLoader, ClearErrorsForWhatCannotBeLoaded)
{
    struct row {
        std::string path;
        std::string fragment;
    };
    const row rows[] = {
        {"/nonexistent/dir/plenar_none.so", "/nonexistent/dir/plenar_none.so: dlopen failed"},
        {PLENAR_TARVOLOG, std::string(PLENAR_TARVOLOG) + ": entry point PlenarBundleInit not found"},
    };
    for (const auto& r : rows) {
        try {
            bundle_loader loader(r.path);
            ADD_FAILURE() << "loaded " << r.path;
        } catch (const load_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.fragment), std::string::npos) << e.what();
        }
    }
    dist_home home("/nonexistent-root");
    try {
        bundle_loader loader("plenar_anpr");
        ADD_FAILURE() << "loaded";
    } catch (const load_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-root/lib/plenar/plenar_anpr.so"), std::string::npos)
            << e.what();
    }
}

// One library installs one bundle: a second loader of the same library is
// refused and the first keeps working.
TEST(BundleLoader, SecondLoaderOfTheSameLibraryIsRefused)
{
    bundle_loader first(PLENAR_TEST_BUNDLE);
    try {
        bundle_loader second(PLENAR_TEST_BUNDLE);
        ADD_FAILURE() << "installed twice";
    } catch (const load_error& e) {
        EXPECT_NE(std::string(e.what()).find("PlenarBundleInit refused"), std::string::npos) << e.what();
    }
    Tarvo::unit_like* unit = first.createUnit("probe", "still", "{}");
    ASSERT_NE(unit, nullptr);
    unit->destroy();
    EXPECT_TRUE(Loaded(PLENAR_TEST_BUNDLE));
}

} // namespace
