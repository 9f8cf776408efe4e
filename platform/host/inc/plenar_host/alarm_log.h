// The host's alarm log: records the alarm windows units open and close, and
// lets a control thread wait for them.
//
// Called on units' worker threads; the text is copied during the call. The
// log must outlive every unit it was handed to.
#pragma once

#include "tarvo/host/alarm_log_like.h"
#include "tarvo/support/mutex.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace plenar_host {

struct alarm_event {
    bool open; // true for openAlarm, false for closeAlarm
    std::string text;
    std::thread::id thread;
};

class alarm_log final : public Tarvo::alarm_log_like {
public:
    alarm_log() = default;
    alarm_log(const alarm_log&) = delete;
    alarm_log& operator=(const alarm_log&) = delete;
    ~alarm_log() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // A null text is recorded as the empty text.
    void openAlarm(const char* text) override;
    void closeAlarm(const char* text) override;

    std::vector<alarm_event> events() const;
    std::size_t openCount(const std::string& text) const;
    std::size_t closeCount(const std::string& text) const;
    // Opened more often than closed.
    bool isOpen(const std::string& text) const;
    bool waitOpened(const std::string& text, std::chrono::milliseconds timeout, std::size_t n = 1) const;
    bool waitClosed(const std::string& text, std::chrono::milliseconds timeout, std::size_t n = 1) const;

private:
    void record(bool open, const char* text);
    std::size_t countOf(bool open, const std::string& text) const TARVO_REQUIRES(mMutex);
    // True once `open` events of `text` number at least `n`; false when the
    // time-out passed first.
    bool waitCount(bool open, const std::string& text, std::chrono::milliseconds timeout, std::size_t n) const;

    mutable Tarvo::Support::mutex mMutex;
    mutable Tarvo::Support::condition_variable mChanged;
    std::vector<alarm_event> mEvents TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host
