// ISO 3166-1 country names (rask/iso3166.h), read from the iso-codes data
// that Debian ships (iso_3166-1.json), not from a table of our own.
//
// The data file is found at run time: the path named in the environment
// variable RASK_ISO_3166_JSON when that is set (and then only there, so that
// a wrong override shows instead of being papered over), else the path found
// when the library was configured, else Debian's standard place. It is read
// once, on first use, into a table that lives as long as the library; the
// elements and texts handed out point into it, and every thread may read it.
//
// The file is outside input: a missing or malformed file leaves the table
// empty with the reason kept, and every lookup then fails with that reason
// instead of the library failing to load. Entries without a well-formed
// numeric code, alpha-2 and alpha-3 name are skipped.
#include "error_text.h"
#include "fault_points.h"

#include "rask/iso3166.h"

#include <json/json.h>

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef RASK_ISO_3166_JSON_DEFAULT
#define RASK_ISO_3166_JSON_DEFAULT "/usr/share/iso-codes/json/iso_3166-1.json"
#endif

struct rask_iso3166_elem {
    int32_t number;
    char alpha2[3];
    char alpha3[4];
};

namespace {

using namespace rask_internal;

constexpr char kPathVariable[] = "RASK_ISO_3166_JSON";
constexpr char kDebianPath[] = "/usr/share/iso-codes/json/iso_3166-1.json";
constexpr char kListKey[] = "3166-1";
constexpr int32_t kNumberCount = 1000; // numeric codes are three digits
constexpr uint64_t kFileMax = 16ull << 20;

bool Letters(const std::string& s, size_t count)
{
    if (s.size() != count)
        return false;
    for (const char c : s) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

// "004" -> 4; -1 unless exactly three digits.
int32_t Numeric(const std::string& s)
{
    if (s.size() != 3)
        return -1;
    int32_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

class country_table {
public:
    country_table() { load(); }

    const rask_iso3166_elem* find(int32_t number) const
    {
        if (number < 0 || number >= kNumberCount || mIndex[static_cast<size_t>(number)] < 0)
            return nullptr;
        return &mCountries[static_cast<size_t>(mIndex[static_cast<size_t>(number)])];
    }

    bool loaded() const { return mProblem.empty(); }
    const std::string& problem() const { return mProblem; }

private:
    void load()
    {
        mIndex.fill(-1);
        try {
            std::string path;
            if (!locate(path))
                return;
            std::string text;
            if (!read(path, text))
                return;
            parse(path, text);
        } catch (const std::exception& e) {
            mCountries.clear();
            mIndex.fill(-1);
            mProblem = std::string("cannot load the country list: ") + e.what();
        }
    }

    bool locate(std::string& path)
    {
        const char* forced = std::getenv(kPathVariable);
        if (forced != nullptr && *forced != '\0') {
            path = forced;
            return true;
        }
        for (const char* candidate : {RASK_ISO_3166_JSON_DEFAULT, kDebianPath}) {
            struct stat info {};
            if (::stat(candidate, &info) == 0) {
                path = candidate;
                return true;
            }
        }
        mProblem = std::string("no country list at ") + RASK_ISO_3166_JSON_DEFAULT + " (install iso-codes or set " +
                   kPathVariable + ")";
        return false;
    }

    bool read(const std::string& path, std::string& text)
    {
        std::ifstream in(path, std::ios::binary);
        struct stat info {};
        if (!in || ::stat(path.c_str(), &info) != 0) {
            mProblem = "cannot open " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
            return false;
        }
        if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > kFileMax) {
            mProblem = path + " is not a regular file of at most 16 MiB";
            return false;
        }
        std::ostringstream content;
        content << in.rdbuf();
        if (in.bad()) {
            mProblem = "cannot read " + path;
            return false;
        }
        text = content.str();
        return true;
    }

    void parse(const std::string& path, const std::string& text)
    {
        Json::CharReaderBuilder builder;
        builder.settings_["stackLimit"] = 32;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string messages;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &messages)) {
            mProblem = path + " is not JSON";
            return;
        }
        if (!root.isObject() || !root[kListKey].isArray()) {
            mProblem = path + " holds no \"" + kListKey + "\" list";
            return;
        }
        for (const Json::Value& entry : root[kListKey]) {
            if (!entry.isObject() || !entry["alpha_2"].isString() || !entry["alpha_3"].isString() ||
                !entry["numeric"].isString())
                continue;
            const std::string alpha2 = entry["alpha_2"].asString();
            const std::string alpha3 = entry["alpha_3"].asString();
            const int32_t number = Numeric(entry["numeric"].asString());
            if (number < 0 || !Letters(alpha2, 2) || !Letters(alpha3, 3) || mIndex[static_cast<size_t>(number)] >= 0)
                continue;
            rask_iso3166_elem elem{};
            elem.number = number;
            std::memcpy(elem.alpha2, alpha2.c_str(), 3);
            std::memcpy(elem.alpha3, alpha3.c_str(), 4);
            mIndex[static_cast<size_t>(number)] = static_cast<int32_t>(mCountries.size());
            mCountries.push_back(elem);
        }
        if (mCountries.empty())
            mProblem = path + " lists no country";
    }

    std::vector<rask_iso3166_elem> mCountries;
    std::array<int32_t, kNumberCount> mIndex{}; // numeric code -> position in mCountries, -1: none
    std::string mProblem;                       // empty once loaded
};

const country_table& Countries()
{
    static const country_table table;
    return table;
}

} // namespace

extern "C" {

RASK_API const rask_iso3166_elem* RaskISO3166elembynum_1(void* context, int32_t number, obel_error* error)
{
    if (context != nullptr)
        return SetError(error, kErrInvalidArgument, "RaskISO3166elembynum_1: reserved argument must be 0"), nullptr;
    if (ShouldFail("RaskISO3166elembynum_1"))
        return SetError(error, kErrInjected, "RaskISO3166elembynum_1: refused (injected fault)"), nullptr;
    const country_table& table = Countries();
    if (!table.loaded())
        return SetError(error, kErrState, "ISO 3166 data unavailable: %s", table.problem().c_str()), nullptr;
    const rask_iso3166_elem* elem = table.find(number);
    if (elem == nullptr)
        return SetError(error, kErrNotFound, "no country with numeric code %d", number), nullptr;
    return elem;
}

RASK_API const char* RaskISO3166cname2(const rask_iso3166_elem* elem)
{
    return elem != nullptr ? elem->alpha2 : nullptr;
}

RASK_API const char* RaskISO3166cname3(const rask_iso3166_elem* elem)
{
    return elem != nullptr ? elem->alpha3 : nullptr;
}

} // extern "C"
