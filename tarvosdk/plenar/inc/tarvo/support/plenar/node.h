// node_unit: a unit without a worker that is also a unit factory. A
// deliverable registers a node under its bundle type; the host creates the
// node through the bundle and the actual units through the node's
// unit_factory_like, by the type names of the node's own table.
//
// The node answers the lifecycle calls at once, on the calling thread, and
// does no work of its own. It neither owns nor tracks the units it creates:
// each belongs to the host until its destroy(), like a unit made by the
// bundle.
//
// Threads: every operation runs on the calling host thread; the table is
// constant after construction. startup and shutdown are serialised by a
// mutex that guards the stored handler only and is released before the
// handler is called.
//
// Slot order: the unit_like slots, then the destructor, then createUnit.
#pragma once

#include "tarvo/host/async_action_handler_like.h"
#include "tarvo/host/unit_handler_like.h"
#include "tarvo/support/mutex.h"
#include "tarvo/support/plenar/bundle.h"
#include "tarvo/unit_factory_like.h"
#include "tarvo/unit_like.h"

#include <string>

namespace Tarvo::Support {

class node_unit : public Tarvo::unit_like, public Tarvo::unit_factory_like {
public:
    node_unit(std::string name, unit_registry factories);
    node_unit(const node_unit&) = delete;
    node_unit& operator=(const node_unit&) = delete;

    // "unit_like", "destroyable_like", "like": the unit; "unit_factory_like":
    // the factory face.
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    const char* getName() const override;
    // Answers kS_OK at once; the text is not used.
    void setup(Tarvo::async_action_handler_like* handler, const char* conf) override;
    // Stores the handler (replacing an earlier one) and answers
    // onUnitStarted at once.
    void startup(Tarvo::unit_handler_like* handler) override;
    // Answers onUnitStopped at once to the stored handler; a node never
    // started has nobody to tell and only logs.
    void shutdown() override;

    virtual ~node_unit() = default;

    // The new unit's unit_like, or null for an unknown type or a factory
    // that failed (it logs why).
    Tarvo::unit_like* createUnit(const char* type, const char* name, const char* conf) override;

private:
    Tarvo::like* identity() noexcept { return static_cast<Tarvo::unit_like*>(this); }

    const std::string mName;
    const unit_registry mFactories;
    mutex mMutex;
    Tarvo::unit_handler_like* mHandler TARVO_GUARDED_BY(mMutex) = nullptr;
};

} // namespace Tarvo::Support
