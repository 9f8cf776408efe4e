// Node__Create; see mmr_node.h.
#include "tarvo/support/mmr/mmr_node.h"

#include "tarvo/support/log.h"
#include "tarvo/support/mmr/mmr_unit.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/plenar/node.h"

#include <stdexcept>

namespace Tarvo::Support::Mmr {

// The second argument is unnamed and never read; only the name shapes the node.
Tarvo::unit_like* Node__Create(const char* name, const char*) noexcept
{
    // The null given as the second argument is the result that comes back when the lambda throws,
    // so a null name yields nullptr rather than an exception crossing the boundary.
    return AtInterfaceBoundary(TARVO_LOG_SITE, static_cast<Tarvo::unit_like*>(nullptr), [&]() -> Tarvo::unit_like* {
        if (name == nullptr)
            throw std::invalid_argument("null name");
        // The node is registered with a single unit type, kMMR_UNIT_TYPE, which is built by
        // Unit__Create.
        auto* node = new node_unit(name, {{kMMR_UNIT_TYPE, &Unit__Create}});
        TARVO_LOG_AS("Node__Create", kLOG_DEBUG, "done: node (name:%s, self:%lX)", name,
                     reinterpret_cast<unsigned long>(node));
        return node;
    });
}

} // namespace Tarvo::Support::Mmr
