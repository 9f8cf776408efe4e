/*
 * Forms the base for units that publish statistics. It holds the unit name, a JSON-escaped copy of
 * it, and a malloc'd buffer that printfCollector formats into and grows as lines need. The buffer
 * starts at 128 bytes, or 0 if that allocation failed. It is replaced only by a successful
 * realloc, and the destructor frees it. "stats_provider_like" and "like" give the same view.
 */
#include "tarvo/support/plenar/stats_provider.h"

#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Tarvo::Support {

namespace {

constexpr std::size_t kInitialBufferSize = 128;

constexpr face_entry<stats_provider> kStatsProviderFaces[] = {
    {"stats_provider_like", &face_of<stats_provider, Tarvo::stats_provider_like>},
    {"like", &face_of<stats_provider, Tarvo::stats_provider_like>},
};

// Unit names come from the host's configuration and may hold anything; the
// statistics line is JSON, so a quote, a backslash or a control character in
// the name must not end the string or break the line.
std::string _T_json_escape(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    // Reserving the input size is exact when nothing needs escaping.
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\b': escaped += "\\b"; break;
        case '\f': escaped += "\\f"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20) {
                escaped += "\\u00";
                escaped += kHex[byte >> 4];
                escaped += kHex[byte & 0x0f];
            } else {
                escaped += c;
            }
        }
        }
    }
    return escaped;
}

} // namespace

stats_provider::stats_provider(const char* name)
    : mName(name != nullptr ? name : "")
    , mBuffer(static_cast<char*>(std::malloc(kInitialBufferSize)))
    , mSize(mBuffer != nullptr ? kInitialBufferSize : 0)
    , mJsonName(_T_json_escape(mName))
{
}

stats_provider::~stats_provider()
{
    std::free(mBuffer);
}

const void* stats_provider::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kStatsProviderFaces);
}

void* stats_provider::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kStatsProviderFaces);
}

bool stats_provider::printfCollector(Tarvo::stats_collector_like& collector, const char* format, ...)
{
    for (;;) {
        // The argument list is consumed by each attempt, so start it afresh.
        va_list args;
        va_start(args, format);
        const int answer = std::vsnprintf(mBuffer, mSize, format, args);
        va_end(args);
        if (answer < 0) {
            TARVO_LOG(kLOG_ERROR, "fail: snprintf (answer:%d)", answer);
            return false;
        }
        // The answer excludes the terminator, so the text fits only when the answer is strictly
        // below mSize. Example: a 150-character line in the 128-byte buffer answers 150, the
        // buffer grows to 151 bytes, and the second pass pushes the line.
        if (static_cast<std::size_t>(answer) < mSize) {
            // The collector receives mBuffer itself, which the next call rewrites and may move.
            collector.pushStats(mBuffer);
            return true;
        }
        const std::size_t wanted = static_cast<std::size_t>(answer) + 1;
        // When realloc fails, the old buffer is kept and still owned, so the provider stays usable
        // at its old size.
        char* grown = static_cast<char*>(std::realloc(mBuffer, wanted));
        if (grown == nullptr) {
            TARVO_LOG(kLOG_ERROR, "fail: realloc (init-size:%zu, fini-size:%zu)", mSize, wanted);
            return false;
        }
        TARVO_LOG(kLOG_INFO, "done: realloc (init-size:%zu, fini-size:%zu)", mSize, wanted);
        mBuffer = grown;
        mSize = wanted;
    }
}

} // namespace Tarvo::Support
