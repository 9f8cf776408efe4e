/*
 * Tests how bundle names become paths and how bundle_loader loads, uses and unloads a library.
 * BundlePath puts a bare name under TARVO_DIST_HOME or, when that is unset or empty, under
 * /opt/tarvo; names with a slash stay as given. A loader keeps its library mapped while alive and
 * unmaps it on destruction. Each failure must name the path and a reason, and damaged ELF copies
 * are refused before the system loader maps them. dist_home scopes environment changes, Loaded
 * probes mappings without loading, and Peek/Poke read and patch header fields in a byte copy.
 */
#include "plenar_host/bundle_loader.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <elf.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using plenar_host::bundle_loader;
using plenar_host::BundlePath;
using plenar_host::load_error;

// Sets TARVO_DIST_HOME for one test and puts the old value back.
class dist_home {
public:
    // Saves any current value before changing it; a null value unsets the variable instead of
    // setting it empty.
    explicit dist_home(const char* value)
    {
        if (const char* old = std::getenv("TARVO_DIST_HOME"))
            mOld = old;
        if (value != nullptr)
            setenv("TARVO_DIST_HOME", value, 1);
        else
            unsetenv("TARVO_DIST_HOME");
    }
    // Restores the saved value, or unsets the variable if there was none, so no row's setting
    // leaks into later rows or tests.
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
    // The rows cover these cases: a trailing slash on the home is not doubled ("/srv/tarvo/" +
    // "plenar_mmr_bundle" gives "/srv/tarvo/lib/plenar/plenar_mmr_bundle.so"), null and empty
    // homes fall back to /opt/tarvo, and relative or absolute paths pass through unchanged.
    const row rows[] = {
        {"/srv/tarvo", "plenar_anpr", "/srv/tarvo/lib/plenar/plenar_anpr.so"},
        {"/srv/tarvo/", "plenar_mmr_bundle", "/srv/tarvo/lib/plenar/plenar_mmr_bundle.so"},
        {nullptr, "plenar_sbr_bundle", "/opt/tarvo/lib/plenar/plenar_sbr_bundle.so"},
        {"", "plenar_anpr", "/opt/tarvo/lib/plenar/plenar_anpr.so"},
        {"/srv/tarvo", "./build/x.so", "./build/x.so"},
        {"/srv/tarvo", "/abs/y.so", "/abs/y.so"},
    };
    for (const auto& r : rows) {
        // Constructed inside the loop, so each row sees only its own home and the old value is
        // back before the next row.
        dist_home home(r.home);
        EXPECT_EQ(BundlePath(r.name), r.path) << r.name;
    }
    // Empty, "." and ".." name no library and must throw instead of becoming a path.
    for (const char* bad : {"", ".", ".."})
        EXPECT_THROW(BundlePath(bad), load_error) << bad;
}

bool Loaded(const char* path)
{
    // RTLD_NOLOAD returns a handle only if the library is already mapped and never loads it. The
    // reference it takes is dropped at once, so probing does not keep the library alive.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

TEST(BundleLoader, LoadsCreatesUnitsAndUnloads)
{
    // Captures log lines so the failed createUnit call can be counted after the loader is gone.
    plenar_testing::log_capture log;
    {
        bundle_loader loader(PLENAR_TEST_BUNDLE);
        EXPECT_EQ(loader.path(), PLENAR_TEST_BUNDLE);
        EXPECT_EQ(loader.bundle().queryLike("bundle_like"), static_cast<void*>(&loader.bundle()));
        // The unit is destroyed while the loader still holds the library.
        Tarvo::unit_like* unit = loader.createUnit("probe", "p1", "{}");
        ASSERT_NE(unit, nullptr);
        EXPECT_STREQ(unit->getName(), "p1");
        unit->destroy();
        // An unknown type yields null and one failure log line naming type and name, counted after
        // the scope.
        EXPECT_EQ(loader.createUnit("nope", "p2", "{}"), nullptr);
        EXPECT_TRUE(Loaded(PLENAR_TEST_BUNDLE));
    }
    // Leaving the scope destroyed the loader, which must have unmapped the library.
    EXPECT_FALSE(Loaded(PLENAR_TEST_BUNDLE));
    EXPECT_EQ(log.count(1, "createUnit", "fail: kS_UNSUPPORTED (type:nope, name:p2)"), 1u) << log.dump();

    // Loaded again from scratch: Init succeeds anew.
    bundle_loader again(PLENAR_TEST_BUNDLE);
    // A fresh load after unloading works again and accepts a null configuration.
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
    // Expected message fragments: a missing file reports a dlopen failure, and a library without
    // PlenarBundleInit reports the missing entry point; both start with the path.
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
    // A bare name is resolved against the dist home before loading, so the error names the
    // resolved path under the bogus root.
    dist_home home("/nonexistent-root");
    try {
        bundle_loader loader("plenar_anpr");
        ADD_FAILURE() << "loaded";
    } catch (const load_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-root/lib/plenar/plenar_anpr.so"), std::string::npos)
            << e.what();
    }
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; if it cannot be opened the result is empty, which the caller's size
    // assertion catches.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ELF header's field at `offset` of the copy, as a T.
template <typename T>
void Poke(std::vector<char>& bytes, std::size_t offset, T value)
{
    // memcpy sidesteps alignment and aliasing rules for fields at arbitrary byte offsets.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T Peek(const std::vector<char>& bytes, std::size_t offset)
{
    // Reads a header struct out of the byte copy by memcpy for the same alignment and aliasing
    // reasons as Poke.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A damaged copy of a plug-in built like every deliverable is refused with
// its path and the reason, before the system loader maps it (a truncated
// one would fault inside it and end the process).
TEST(BundleLoader, RefusesIncompleteOrForeignSharedObjects)
{
    const std::vector<char> good = ReadBytes(PLENAR_HOST_FAKE_BUNDLE);
    ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
    // The undamaged file's ELF header supplies the table offsets and counts used to find the last
    // section and segment below.
    const auto header = Peek<Elf64_Ehdr>(good, 0);
    // The section whose bytes end last, and the segment that does.
    std::size_t lastSection = 0, lastSegment = 0;
    std::uint64_t sectionEnd = 0, segmentEnd = 0;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto s = Peek<Elf64_Shdr>(good, header.e_shoff + i * sizeof(Elf64_Shdr));
        // SHT_NOBITS sections take no bytes in the file, so their size would give a false end; for
        // the others the end is sh_offset + sh_size.
        if (s.sh_type != SHT_NOBITS && s.sh_offset + s.sh_size > sectionEnd)
            sectionEnd = s.sh_offset + s.sh_size, lastSection = i;
    }
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        const auto p = Peek<Elf64_Phdr>(good, header.e_phoff + i * sizeof(Elf64_Phdr));
        // Segment ends use p_filesz, the bytes in the file; for example, offset 0x1000 with filesz
        // 0x200 ends at 0x1200, and cutting to 0x11FF leaves it one byte short.
        if (p.p_offset + p.p_filesz > segmentEnd)
            segmentEnd = p.p_offset + p.p_filesz, lastSegment = i;
    }
    // File offsets of those two headers, where the last two rows patch a size field.
    const std::size_t sectionAt = header.e_shoff + lastSection * sizeof(Elf64_Shdr);
    const std::size_t segmentAt = header.e_phoff + lastSegment * sizeof(Elf64_Phdr);

    struct row {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
        const char* reason;
    };
    // Each row damages a fresh copy and names the reason fragment expected. The rows check the
    // header's length, magic, class, byte order, machine and type, the bounds and entry size of
    // both header tables, and the extent of the last-ending segment and section. EM_386 and
    // ET_EXEC appear as their numeric values 3 and 2.
    const row rows[] = {
        {"cut in half", [](std::vector<char>& b) { b.resize(b.size() / 2); }, "truncated or corrupt"},
        {"cut before its last segment ends",
         [&](std::vector<char>& b) { b.resize(segmentEnd - 1); }, "truncated or corrupt"},
        {"cut to a few bytes", [](std::vector<char>& b) { b.resize(20); }, "shorter than an ELF header"},
        {"empty", [](std::vector<char>& b) { b.clear(); }, "shorter than an ELF header"},
        {"no magic", [](std::vector<char>& b) { b[1] = 'X'; }, "not an ELF file"},
        {"32-bit", [](std::vector<char>& b) { b[EI_CLASS] = ELFCLASS32; }, "not a 64-bit ELF file"},
        {"big-endian", [](std::vector<char>& b) { b[EI_DATA] = ELFDATA2MSB; }, "not a little-endian ELF file"},
        {"another machine", [](std::vector<char>& b) { Poke<std::uint16_t>(b, offsetof(Elf64_Ehdr, e_machine), EM_386); },
         "built for another machine (ELF machine 3)"},
        {"an executable", [](std::vector<char>& b) { Poke<std::uint16_t>(b, offsetof(Elf64_Ehdr, e_type), ET_EXEC); },
         "not a shared object (ELF type 2)"},
        {"program headers past the end",
         [](std::vector<char>& b) { Poke<std::uint64_t>(b, offsetof(Elf64_Ehdr, e_phoff), b.size() - 8); },
         "the program header table ends at byte"},
        {"program headers at a wrapping offset",
         [](std::vector<char>& b) { Poke<std::uint64_t>(b, offsetof(Elf64_Ehdr, e_phoff), UINT64_MAX - 8); },
         "the program header table ends at byte beyond 2^64"},
        {"odd program header size",
         [](std::vector<char>& b) { Poke<std::uint16_t>(b, offsetof(Elf64_Ehdr, e_phentsize), 40); },
         "program header size 40"},
        {"section headers past the end",
         [](std::vector<char>& b) { Poke<std::uint64_t>(b, offsetof(Elf64_Ehdr, e_shoff), b.size()); },
         "the section header table ends at byte"},
        {"a segment past the end",
         [&](std::vector<char>& b) { Poke<std::uint64_t>(b, segmentAt + offsetof(Elf64_Phdr, p_filesz), b.size()); },
         "segment "},
        {"a section past the end",
         [&](std::vector<char>& b) { Poke<std::uint64_t>(b, sectionAt + offsetof(Elf64_Shdr, sh_size), b.size()); },
         "section "},
    };
    // One temporary path is reused; each row overwrites it with trunc.
    const std::string path = ::testing::TempDir() + "plenar_host_damaged_bundle.so";
    for (const auto& r : rows) {
        std::vector<char> bytes = good;
        r.damage(bytes);
        {
            // The inner scope closes the stream, so all bytes are on disk before the loader opens
            // the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        try {
            bundle_loader loader(path);
            ADD_FAILURE() << "loaded a copy " << r.what;
        } catch (const load_error& e) {
            const std::string text = e.what();
            // rfind at position 0 is a starts-with test: the message must begin with the path and
            // this fixed prefix.
            EXPECT_EQ(text.rfind(path + ": not a shared library for this machine: ", 0), 0u) << r.what << ": " << text;
            EXPECT_NE(text.find(r.reason), std::string::npos) << r.what << ": " << text;
        }
        // The refusal must come before any mapping, so the damaged file is never loaded.
        EXPECT_FALSE(Loaded(path.c_str())) << r.what;
    }
    // The undamaged copy loads.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(good.data(), static_cast<std::streamsize>(good.size()));
    }
    {
        // The intact copy loading from the same path shows that the refusals come from the damage
        // and not from the location. A null unit is tolerated here.
        bundle_loader loader(path);
        Tarvo::unit_like* unit = loader.createUnit("relay", "r", "{}");
        if (unit != nullptr)
            unit->destroy();
    }
    // Removes the temporary copy so it does not outlive the test.
    std::remove(path.c_str());
}

// One library installs one bundle: a second loader of the same library is
// refused and the first keeps working.
TEST(BundleLoader, SecondLoaderOfTheSameLibraryIsRefused)
{
    // The first loader stays alive throughout, so the second load finds the bundle already
    // installed.
    bundle_loader first(PLENAR_TEST_BUNDLE);
    try {
        bundle_loader second(PLENAR_TEST_BUNDLE);
        ADD_FAILURE() << "installed twice";
    } catch (const load_error& e) {
        EXPECT_NE(std::string(e.what()).find("PlenarBundleInit refused"), std::string::npos) << e.what();
    }
    // The refused second loader leaves the first one's bundle usable and the library still mapped.
    Tarvo::unit_like* unit = first.createUnit("probe", "still", "{}");
    ASSERT_NE(unit, nullptr);
    unit->destroy();
    EXPECT_TRUE(Loaded(PLENAR_TEST_BUNDLE));
}

} // namespace
