// The base of every unit's statistics provider: the unit's name and a
// formatting buffer that grows to the longest line and is reused for every
// later line, so a steady statistics cycle allocates nothing.
//
// The provider owns its buffer (malloc'ed, freed by the destructor). The
// host calls `collectStats` on its own thread and never concurrently with
// itself, so the buffer needs no lock; values a derived provider prints and
// other threads write must be atomics.
#pragma once

#include "tarvo/stats_collector_like.h"
#include "tarvo/stats_provider_like.h"

#include <cstddef>
#include <string>

namespace Tarvo::Support {

class stats_provider : public Tarvo::stats_provider_like {
public:
    // A null name counts as an empty one.
    explicit stats_provider(const char* name);

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void collectStats(Tarvo::stats_collector_like& collector) override = 0;

    virtual ~stats_provider();

    stats_provider(const stats_provider&) = delete;
    stats_provider& operator=(const stats_provider&) = delete;

    // The unit's name exactly as given.
    const std::string& getName() const noexcept { return mName; }

    // The name escaped for use inside a JSON string: '"', '\' and control
    // characters become escape sequences; every other byte is kept as is.
    const std::string& getJsonName() const noexcept { return mJsonName; }

protected:
    // Formats the line into the buffer, growing it to fit, and hands it to
    // the collector's pushStats. True when the line was delivered. A failure
    // is logged and leaves the buffer as it was.
    bool printfCollector(Tarvo::stats_collector_like& collector, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

private:
    const std::string mName;
    char* mBuffer;     // from malloc; null until the first line when the first allocation failed
    std::size_t mSize; // capacity of mBuffer in bytes
    const std::string mJsonName;
};

} // namespace Tarvo::Support
