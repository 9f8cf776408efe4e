// Unit__Create: the factory of make/model units, type "mmr~mmr" of the
// make/model node (mmr_node.h).
//
// A make/model unit subscribes to an ANPR track producer. For every final
// plate track it cuts the vehicle out of the track's frame around the plate,
// asks the recognition library for make, model and class, and republishes
// the report as a new blob list with an "MMR/TRACK" blob appended. Reports
// it cannot or need not analyse are republished unchanged, so each report
// it takes from its queue reaches its consumers once. It is itself an ANPR
// track producer ("anpr_track_producer_like" in its transmit pads), so
// further consumers can be chained behind it.
//
// Reads the configuration (mmr_json.h), loads module "mmr" and opens the
// recogniser; a recogniser that cannot be opened leaves a unit that passes
// every report on unchanged. Returns the unit's unit_like, which belongs to
// the host until its destroy(); null (with the reason in the log) for a
// refused configuration or a failed construction. Nothing is thrown.
//
// Runs on any host control thread.
#pragma once

#include "tarvo/unit_like.h"

namespace Tarvo::Support::Mmr {

Tarvo::unit_like* Unit__Create(const char* name, const char* conf) noexcept;

} // namespace Tarvo::Support::Mmr
