// task: one piece of queued work of an ANPR unit - a setup, a media-source
// notice, an alarm or a frame - run later on the unit's worker thread.
//
// Ownership: whoever holds the std::unique_ptr owns the task; the unit's
// queues own the waiting ones, the worker the one it runs. A task that is
// dropped (queue overflow, unit destroyed) is destroyed without running, so
// its destructor releases everything it holds (a frame task its frame).
#pragma once

namespace Tarvo::Support::AnprUnit {

class anpr_unit;

class task {
public:
    task() = default;
    task(const task&) = delete;
    task& operator=(const task&) = delete;
    virtual ~task() = default;

    // Runs on the worker thread, once at most. May throw; the worker logs
    // the exception and goes on.
    virtual void execute(anpr_unit& unit) = 0;
};

} // namespace Tarvo::Support::AnprUnit
