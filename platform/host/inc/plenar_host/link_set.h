// A link set the host hands to a unit's `link`: named providers, and behind
// them, in order, further sets to ask for names it does not hold itself (the
// transmit pads of the unit's producers).
//
// `get(name)` asks the provider registered under `name` for the interface of
// that name, so the provider decides which of its faces answers; a name this
// set does not hold goes to the chained sets in the order they were added.
// The set owns neither its providers nor its chained sets; both must outlive
// every use of the set.
//
// Filled by one thread before it is handed out; `get` may then be called from
// any thread at any time (a mutex guards the tables, so filling later is safe
// too). The set records the names asked of it, for tests that check which
// partners a unit looked for.
#pragma once

#include "tarvo/like.h"
#include "tarvo/set_like.h"
#include "tarvo/support/mutex.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plenar_host {

class link_set final : public Tarvo::set_like {
public:
    link_set() = default;
    link_set(std::initializer_list<std::pair<const std::string, Tarvo::like*>> entries);
    link_set(const link_set&) = delete;
    link_set& operator=(const link_set&) = delete;
    ~link_set() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    Tarvo::like* get(const char* name) override;

    // Registers `provider` under `name`, replacing an earlier entry; a null
    // provider removes the entry.
    void add(const std::string& name, Tarvo::like* provider);
    // Asks `set` for names this set does not hold; null is ignored.
    void chain(Tarvo::set_like* set);

    // Names asked with get() so far, in order (a null name as "(null)").
    std::vector<std::string> asked() const;
    std::size_t size() const;

private:
    mutable Tarvo::Support::mutex mMutex;
    std::map<std::string, Tarvo::like*, std::less<>> mEntries TARVO_GUARDED_BY(mMutex);
    std::vector<Tarvo::set_like*> mChained TARVO_GUARDED_BY(mMutex);
    std::vector<std::string> mAsked TARVO_GUARDED_BY(mMutex);
};

} // namespace plenar_host
