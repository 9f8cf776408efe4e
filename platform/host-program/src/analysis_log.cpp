#include "analysis_log.h"

#include "tarvolog/log_write.h"

#include <string_view>

namespace plenar_host_program {

namespace {

enum class step { begin, found_results, found_nothing, failed };

struct line_kind {
    std::string_view prefix;
    step what;
    bool answer;      // the recogniser's answer to the analysis
    const char* call; // the call a failure names; null for the other steps
};

// Longer prefixes first: the first match is taken.
constexpr line_kind kLines[] = {
    {"exec: RaskprincProcess", step::begin, false, nullptr},
    {"done: RaskprincProcess (ensemble)", step::found_results, true, nullptr},
    {"done: RaskprincProcess", step::found_nothing, true, nullptr},
    {"fail: RaskprincProcess", step::failed, true, "RaskprincProcess"},
    {"fail: RaskensGet", step::failed, false, "RaskensGet"},
    {"fail: RaskresFetchinfo", step::failed, false, "RaskresFetchinfo"},
};

const line_kind* KindOf(std::string_view message)
{
    for (const line_kind& kind : kLines) {
        if (message.substr(0, kind.prefix.size()) == kind.prefix)
            return &kind;
    }
    return nullptr;
}

} // namespace

analysis_tally& analysis_tally::operator+=(const analysis_tally& other)
{
    analysed += other.analysed;
    failed += other.failed;
    with_results += other.with_results;
    for (const auto& [call, n] : other.failed_by)
        failed_by[call] += n;
    return *this;
}

void analysis_log::thread_state::close()
{
    if (!open)
        return;
    ++tally.analysed;
    if (failed) {
        ++tally.failed;
        for (const std::string& call : calls)
            ++tally.failed_by[call];
    } else if (results) {
        ++tally.with_results;
    }
    *this = thread_state{false, false, false, false, {}, std::move(tally)};
}

analysis_log::analysis_log()
{
    LogSetCapture(&analysis_log::Hook, this);
}

analysis_log::~analysis_log()
{
    LogSetCapture(nullptr, nullptr); // no call of the hook runs once this returns
}

void analysis_log::Hook(void* context, const LogRecord* record)
{
    if (record != nullptr && record->message != nullptr)
        static_cast<analysis_log*>(context)->take(record->message);
}

void analysis_log::take(const char* message)
{
    const line_kind* kind = KindOf(message);
    if (kind == nullptr)
        return;
    try {
        Tarvo::Support::mutex_lock lock(mMutex);
        thread_state& t = mThreads[std::this_thread::get_id()];
        // A line that cannot belong to the analysis under way starts the
        // next one: a new start, or a second answer of the recogniser (a
        // flush at the end of the stream logs no start).
        if (kind->what == step::begin || !t.open || (kind->answer && t.outcome))
            t.close();
        t.open = true;
        t.outcome = t.outcome || kind->answer;
        if (kind->what == step::found_results)
            t.results = true;
        if (kind->what == step::failed) {
            t.failed = true;
            t.calls.insert(kind->call);
        }
    } catch (...) {
        // Out of memory in a log hook: the line goes uncounted.
    }
}

std::map<std::thread::id, analysis_tally> analysis_log::byThread() const
{
    std::map<std::thread::id, analysis_tally> tallies;
    Tarvo::Support::mutex_lock lock(mMutex);
    for (const auto& [thread, state] : mThreads) {
        thread_state ended = state;
        ended.close();
        tallies[thread] = ended.tally;
    }
    return tallies;
}

} // namespace plenar_host_program
