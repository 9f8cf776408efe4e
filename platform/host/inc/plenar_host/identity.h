// A unit's identity: the pointer its queryLike("like") answers. Units report
// themselves to the host's handlers by identity, which may differ from the
// unit_like pointer the host created them as (an ANPR unit's identity is its
// track producer face), so the host compares units by identity only.
#pragma once

#include "tarvo/like.h"

namespace plenar_host {

// Null for a null object or an object that does not answer "like".
inline Tarvo::like* Identity(Tarvo::like* object) noexcept
{
    return object != nullptr ? static_cast<Tarvo::like*>(object->queryLike("like")) : nullptr;
}

} // namespace plenar_host
