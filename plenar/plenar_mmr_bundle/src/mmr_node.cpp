// Node__Create; see mmr_node.h.
#include "tarvo/support/mmr/mmr_node.h"

#include "tarvo/support/log.h"
#include "tarvo/support/mmr/mmr_unit.h"
#include "tarvo/support/plenar/node.h"

#include <exception>
#include <stdexcept>

namespace Tarvo::Support::Mmr {

Tarvo::unit_like* Node__Create(const char* name, const char*) noexcept
{
    try {
        if (name == nullptr)
            throw std::invalid_argument("null name");
        auto* node = new node_unit(name, {{kMMR_UNIT_TYPE, &Unit__Create}});
        TARVO_LOG(kLOG_DEBUG, "done: node (name:%s, self:%lX)", name, reinterpret_cast<unsigned long>(node));
        return node;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
    }
    return nullptr;
}

} // namespace Tarvo::Support::Mmr
