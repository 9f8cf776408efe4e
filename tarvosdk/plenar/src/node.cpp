// node_unit; see node.h.
#include "tarvo/support/plenar/node.h"

#include "tarvo/status.h"
#include "tarvo/support/log.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/interface_boundary.h"
#include "tarvo/support/query_faces.h"

#include <string_view>
#include <utility>

namespace Tarvo::Support {

namespace {

// "unit_like", "destroyable_like" and "like" all resolve to the unit_like view; only
// "unit_factory_like" gives the factory view.
constexpr face_entry<node_unit> kNodeFaces[] = {
    {"unit_like", &face_of<node_unit, Tarvo::unit_like>},
    {"unit_factory_like", &face_of<node_unit, Tarvo::unit_factory_like>},
    {"destroyable_like", &face_of<node_unit, Tarvo::unit_like>},
    {"like", &face_of<node_unit, Tarvo::unit_like>},
};

} // namespace

node_unit::node_unit(std::string name, unit_registry factories)
    : mName(std::move(name)), mFactories(std::move(factories))
{
}

const void* node_unit::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kNodeFaces);
}

void* node_unit::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kNodeFaces);
}

void node_unit::destroy()
{
    // The unit deletes itself, so no pointer to it may be used once destroy returns.
    delete this;
}

const char* node_unit::getName() const
{
    return mName.c_str();
}

void node_unit::setup(Tarvo::async_action_handler_like* handler, const char*)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (handler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aHandler)");
        return;
    }
    // Setup has nothing to configure. The handler hears kS_OK at once on the caller's thread,
    // through a result that exists only for the duration of this call.
    async_result result(Tarvo::kS_OK);
    handler->onActionDone(identity(), &result);
}

void node_unit::startup(Tarvo::unit_handler_like* handler)
{
    TARVO_LOG(kLOG_DEBUG, "exec");
    if (handler == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (aHandler)");
        return;
    }
    {
        // The handler is stored under mMutex, and shutdown reads it the same way. Both callbacks
        // run with the lock released.
        mutex_lock lock(mMutex);
        mHandler = handler;
    }
    handler->onUnitStarted(identity());
    TARVO_LOG(kLOG_DEBUG, "done");
}

void node_unit::shutdown()
{
    Tarvo::unit_handler_like* handler;
    {
        mutex_lock lock(mMutex);
        handler = mHandler;
    }
    // Shutdown before any startup only warns. mHandler is not reset here, so each later shutdown
    // calls onUnitStopped again.
    if (handler == nullptr) {
        TARVO_LOG(kLOG_WARNING, "fail: kS_INVALID_OPERATION (not started)");
        return;
    }
    handler->onUnitStopped(identity());
}

Tarvo::unit_like* node_unit::createUnit(const char* type, const char* name, const char* conf)
{
    if (type == nullptr || name == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (%s)", type == nullptr ? "type" : "name");
        return nullptr;
    }
    // Types must match a registry key exactly. An unknown type logs kS_UNSUPPORTED and gives null
    // without calling any factory.
    const auto it = mFactories.find(std::string_view(type));
    if (it == mFactories.end()) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_UNSUPPORTED <type:%s, name:%s>", type, name);
        return nullptr;
    }
    // Factories catch their own failures; this keeps a faulty one from
    // throwing into the host all the same.
    Tarvo::unit_like* unit = AtInterfaceBoundary(TARVO_LOG_SITE, static_cast<Tarvo::unit_like*>(nullptr),
                                                 [&] { return it->second(name, conf); });
    // A created unit is handed back through its "unit_like" face, so the caller gets that view
    // whatever pointer the factory returned. A null from the factory passes through unchanged.
    if (unit != nullptr)
        unit = static_cast<Tarvo::unit_like*>(unit->queryLike("unit_like"));
    TARVO_LOG(kLOG_DEBUG, "done: Unit__Create (type:%s, name:%s, self:%lX)", type, name,
              reinterpret_cast<unsigned long>(unit));
    return unit;
}

} // namespace Tarvo::Support
