// What the units' analyses came to, as the program learns it from their log
// lines. An analysis that fails leaves no other trace the host can see: the
// unit logs the recogniser call that failed and goes on with the next frame
// (its scenes still come, without plates). So during a run the program
// installs the logging library's capture hook and follows, per thread, each
// analysis from its start to the next:
//
//   "exec: RaskprincProcess"              an analysis starts
//   "done: RaskprincProcess (ensemble)"   the recogniser has results to read
//   "done: RaskprincProcess"              it found nothing
//   "fail: RaskprincProcess ..."          the analysis failed
//   "fail: RaskensGet ..." / "fail: RaskresFetchinfo ..."
//                                         its results could not be read
//
// An analysis with any failure counts once as failed, under each call that
// failed; one without counts as having given a result when the recogniser
// had results. A unit runs its analyses on its worker, the thread that asks
// the host for its sources (media_channel_report::askers), which is how the
// tallies are put to units.
//
// Thread-safe: the hook runs on the units' threads, the tallies are read by
// the control thread. One per process at a time (the hook is global); the
// hook is removed when the object ends.
#pragma once

#include "tarvo/support/mutex.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>

struct LogRecord;

namespace plenar_host_program {

struct analysis_tally {
    std::uint64_t analysed = 0;
    std::uint64_t failed = 0;
    std::uint64_t with_results = 0; // analyses that gave a result, without failure
    std::map<std::string, std::uint64_t> failed_by; // failed analyses, by the call that failed

    analysis_tally& operator+=(const analysis_tally& other);
};

class analysis_log {
public:
    analysis_log();
    analysis_log(const analysis_log&) = delete;
    analysis_log& operator=(const analysis_log&) = delete;
    ~analysis_log();

    // The analyses seen so far, each thread's own; one still under way
    // counts as ended.
    std::map<std::thread::id, analysis_tally> byThread() const;

    // Takes one log line as the hook does; for tests.
    void take(const char* message);

private:
    struct thread_state {
        bool open = false;
        bool outcome = false; // the recogniser answered
        bool results = false;
        bool failed = false;
        std::set<std::string> calls; // that failed
        analysis_tally tally;

        void close();
    };

    static void Hook(void* context, const LogRecord* record);

    mutable Tarvo::Support::mutex mMutex;
    std::map<std::thread::id, thread_state> mThreads TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host_program
