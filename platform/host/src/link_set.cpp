/*
 * Maps names to providers and answers get requests, falling back to chained sets on a local miss;
 * every requested name is logged in mAsked. All state sits under mMutex, but get releases the lock
 * before calling a provider or a chained set.
 */
#include "plenar_host/link_set.h"

#include "tarvo/support/query_faces.h"

#include <algorithm>
#include <string_view>

namespace plenar_host {

namespace {

// Both names resolve to the set_like face.
constexpr Tarvo::Support::face_entry<link_set> kLinkSetFaces[] = {
    {"set_like", &Tarvo::Support::face_of<link_set, Tarvo::set_like>},
    {"like", &Tarvo::Support::face_of<link_set, Tarvo::set_like>},
};

} // namespace

link_set::link_set(std::initializer_list<std::pair<const std::string, Tarvo::like*>> entries)
{
    // Entries go through add, so a later duplicate name replaces an earlier one and a null
    // provider removes the name.
    for (const auto& [name, provider] : entries)
        add(name, provider);
}

const void* link_set::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kLinkSetFaces);
}

void* link_set::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kLinkSetFaces);
}

Tarvo::like* link_set::get(const char* name)
{
    Tarvo::like* provider = nullptr;
    std::vector<Tarvo::set_like*> chained;
    {
        Tarvo::Support::mutex_lock lock(mMutex);
        // Every request is recorded, including a null name (as "(null)") and one that finds
        // nothing.
        mAsked.emplace_back(name != nullptr ? name : "(null)");
        if (name == nullptr)
            return nullptr;
        // A provider found here is queried by the same name through queryLike, and its answer is
        // returned even if null. Chained sets are copied only on a local miss, so a local entry
        // always wins.
        const auto found = mEntries.find(std::string_view(name));
        if (found != mEntries.end())
            provider = found->second;
        else
            chained = mChained;
    }
    // Providers and chained sets are asked outside the lock: they may be
    // units, and a unit is never called with a host lock held.
    if (provider != nullptr)
        return static_cast<Tarvo::like*>(provider->queryLike(name));
    // Chained sets are asked in the order they were chained, and the first non-null answer is
    // returned.
    for (Tarvo::set_like* set : chained) {
        if (Tarvo::like* answer = set->get(name))
            return answer;
    }
    return nullptr;
}

void link_set::add(const std::string& name, Tarvo::like* provider)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    // Adding null erases the name, so no name ever maps to null.
    if (provider == nullptr)
        mEntries.erase(name);
    else
        mEntries[name] = provider;
}

void link_set::chain(Tarvo::set_like* set)
{
    if (set == nullptr)
        return;
    Tarvo::Support::mutex_lock lock(mMutex);
    // A set that is already chained is not added twice, and a null set was ignored above.
    if (std::find(mChained.begin(), mChained.end(), set) == mChained.end())
        mChained.push_back(set);
}

std::vector<std::string> link_set::asked() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mAsked;
}

std::size_t link_set::size() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mEntries.size();
}

} // namespace plenar_host
