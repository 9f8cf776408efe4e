/*
 * Builds, starts, stops and tears down a pipeline of units from a description. build creates each
 * unit, either from a bundle or through another unit acting as a factory node. It gives each
 * receiving unit a link set chaining its producers' transmit pads, then attaches the alarm log and
 * output recorders. start sets up every unit, starts consumers before producers and waits for
 * started notices and setup answers. Shutdown and destruction go producers first. Slots carry
 * per-unit state across these phases, and teardown runs once, also from the destructor.
 */
#include "plenar_host/pipeline.h"

#include "plenar_host/identity.h"
#include "tarvo/alarm_logger_like.h"
#include "tarvo/anpr_scene_producer_like.h"
#include "tarvo/anpr_track_producer_like.h"
#include "tarvo/rx_pad_provider_like.h"
#include "tarvo/status.h"
#include "tarvo/support/log.h"
#include "tarvo/tx_pad_provider_like.h"
#include "tarvo/unit_factory_like.h"

#include <algorithm>
#include <functional>
#include <set>

namespace plenar_host {

namespace {

using Tarvo::Support::kLOG_DEBUG;
using Tarvo::Support::kLOG_ERROR;
using Tarvo::Support::kLOG_WARNING;

template <class Face>
Face* Ask(Tarvo::like* object, const char* name)
{
    // A null object gives null, so lookups on a unit that was never made fall through quietly.
    return object != nullptr ? static_cast<Face*>(object->queryLike(name)) : nullptr;
}

Tarvo::set_like* TxPads(Tarvo::unit_like* unit)
{
    auto* tx = Ask<Tarvo::tx_pad_provider_like>(unit, "tx_pad_provider_like");
    return tx != nullptr ? tx->getTxPads() : nullptr;
}

std::string Where(const pipeline_description& d, const unit_description& u)
{
    // For example, unit "ocr" (pipe.txt:12).
    return "unit \"" + u.name + "\" (" + d.origin + ":" + std::to_string(u.line) + ")";
}

} // namespace

pipeline::pipeline(pipeline_description description, std::chrono::milliseconds timeout)
    : mDescription(std::move(description)), mTimeout(timeout), mMedia(mDescription.source)
{
    // The slots point into mDescription.units, which is not resized afterwards, so those pointers
    // stay valid.
    for (const unit_description& unit : mDescription.units)
        mSlots.emplace_back(&unit);
}

pipeline::~pipeline()
{
    teardown();
}

pipeline::unit_slot& pipeline::slot(const std::string& name)
{
    for (unit_slot& s : mSlots) {
        if (s.description->name == name)
            return s;
    }
    // Unlike unit(), an unknown name throws here.
    throw pipeline_error("no unit \"" + name + "\"");
}

Tarvo::unit_like* pipeline::unit(const std::string& name) const
{
    for (const unit_slot& s : mSlots) {
        if (s.description->name == name)
            return s.unit;
    }
    return nullptr;
}

blob_recorder* pipeline::output(const std::string& name) const
{
    const auto found = mOutputs.find(name);
    return found != mOutputs.end() ? found->second.get() : nullptr;
}

std::vector<std::string> pipeline::stuck() const
{
    std::vector<std::string> names;
    for (const unit_slot& s : mSlots) {
        if (s.stopped_wait_failed)
            names.push_back(s.description->name);
    }
    return names;
}

void pipeline::build()
{
    if (mBuilt)
        throw pipeline_error("pipeline already built");
    // mBuilt is set before the work, so a failed build cannot be retried. Units already made stay
    // in their slots for teardown to destroy.
    mBuilt = true;
    createUnits();
    linkUnits();
    attachLogsAndOutputs();
}

void pipeline::createUnits()
{
    for (unit_slot& s : mSlots) {
        const unit_description& u = *s.description;
        if (!u.bundle.empty()) {
            // One loader per bundle path, shared by every unit from that bundle. If loading fails,
            // the empty map entry is erased so mLoaders holds only loaded bundles.
            auto& loader = mLoaders[u.bundle];
            if (!loader) {
                try {
                    loader = std::make_unique<bundle_loader>(u.bundle);
                } catch (const load_error& e) {
                    mLoaders.erase(u.bundle);
                    throw pipeline_error(Where(mDescription, u) + ": " + e.what());
                }
            }
            s.bundle = u.bundle;
            s.unit = loader->createUnit(u.type.c_str(), u.name.c_str(), u.conf.c_str());
        } else {
            // A node must come earlier in the list. A later node still has a null unit, so Ask
            // returns null and this reports "not a unit factory".
            unit_slot& node = slot(u.node);
            auto* factory = Ask<Tarvo::unit_factory_like>(node.unit, "unit_factory_like");
            if (factory == nullptr)
                throw pipeline_error(Where(mDescription, u) + ": \"" + u.node + "\" is not a unit factory");
            node.is_node = true;
            // The unit inherits the node's bundle, so keepLoaded in teardown holds back the right
            // code.
            s.bundle = node.bundle;
            s.unit = factory->createUnit(u.type.c_str(), u.name.c_str(), u.conf.c_str());
        }
        if (s.unit == nullptr)
            throw pipeline_error(Where(mDescription, u) + ": type \"" + u.type + "\" refused (see the log)");
        TARVO_LOG(kLOG_DEBUG, "done: create <%s>", u.name.c_str());
    }
}

void pipeline::linkUnits()
{
    for (unit_slot& s : mSlots) {
        auto* rx = Ask<Tarvo::rx_pad_provider_like>(s.unit, "rx_pad_provider_like");
        if (rx == nullptr)
            continue;
        s.links = std::make_unique<link_set>();
        // The media channel is named after the unit, so the media server counts its sources per
        // unit.
        s.links->add("media_server_like", mMedia.channel(s.description->name));
        s.links->add("alarm_producer_like", &mAlarms);
        s.links->add("stats_collector_like", &mStats);
        // Each link into this unit chains its producer's transmit pads, in the order the
        // description gives.
        for (const link_description& l : mDescription.links) {
            if (l.to != s.description->name)
                continue;
            Tarvo::set_like* pads = TxPads(slot(l.from).unit);
            if (pads == nullptr)
                throw pipeline_error(mDescription.origin + ":" + std::to_string(l.line) + ": unit \"" + l.from +
                                     "\" has no transmit pads to link from");
            s.links->chain(pads);
        }
        // A refused link is only a warning; the build goes on.
        if (!rx->link(s.links.get()))
            TARVO_LOG(kLOG_WARNING, "warn: link made no link <%s>", s.description->name.c_str());
    }
}

void pipeline::attachLogsAndOutputs()
{
    for (unit_slot& s : mSlots) {
        Tarvo::set_like* pads = TxPads(s.unit);
        if (pads == nullptr)
            continue;
        // Every unit whose transmit pads offer an alarm logger gets the one shared alarm log.
        if (auto* logger = static_cast<Tarvo::alarm_logger_like*>(pads->get("alarm_logger_like")))
            logger->setupAlarmLogger(&mAlarmLog);
    }
    for (const std::string& name : mDescription.outputs) {
        unit_slot& s = slot(name);
        Tarvo::set_like* pads = TxPads(s.unit);
        auto* tracks = pads != nullptr ? static_cast<Tarvo::anpr_track_producer_like*>(pads->get("anpr_track_producer_like")) : nullptr;
        auto* scenes = pads != nullptr ? static_cast<Tarvo::anpr_scene_producer_like*>(pads->get("anpr_scene_producer_like")) : nullptr;
        // An output must produce tracks or scenes. A unit offering both feeds both into the same
        // recorder.
        if (tracks == nullptr && scenes == nullptr)
            throw pipeline_error(Where(mDescription, *s.description) + ": an output produces neither tracks nor scenes");
        auto recorder = std::make_unique<blob_recorder>();
        if (tracks != nullptr)
            tracks->setupAnprTrackProducer(recorder.get());
        if (scenes != nullptr)
            scenes->setupAnprSceneProducer(recorder.get());
        mOutputs.emplace(name, std::move(recorder));
    }
}

std::vector<pipeline::unit_slot*> pipeline::producersFirst()
{
    // Depth-first over the links, emitting a unit after all its producers.
    std::vector<unit_slot*> order;
    std::set<std::string> placed;
    std::function<void(unit_slot&)> place = [&](unit_slot& s) {
        if (placed.count(s.description->name) != 0)
            return;
        // The unit is marked before recursing, so a cycle ends instead of recursing forever. With
        // links a->b and b->c, the order is a, b, c.
        placed.insert(s.description->name);
        for (const link_description& l : mDescription.links) {
            if (l.to == s.description->name)
                place(slot(l.from));
        }
        order.push_back(&s);
    };
    for (unit_slot& s : mSlots)
        place(s);
    return order;
}

void pipeline::start()
{
    if (!mBuilt)
        build();
    if (mStarted)
        throw pipeline_error("pipeline already started");
    mStarted = true;

    // Every unit is set up before any starts. The setup answers are collected only after all
    // startups.
    for (unit_slot& s : mSlots)
        s.unit->setup(&mActionHandler, s.description->conf.c_str());

    // Consumers first, so that nothing a producer emits finds them stopped.
    std::vector<unit_slot*> order = producersFirst();
    std::reverse(order.begin(), order.end());
    for (unit_slot* s : order) {
        // Notice counts are cumulative per unit, so waiting for before+1 needs a fresh started
        // notice, not an earlier one.
        const std::size_t before = mUnitHandler.count(unit_notice_kind::started, s->unit);
        // This is set before the call, so shutdownUnits still shuts down a unit whose startup
        // failed or threw.
        s->startup_called = true;
        s->unit->startup(&mUnitHandler);
        // A zero wait only picks up a failure already reported during startup.
        if (const auto failed = mUnitHandler.waitFailed(s->unit, std::chrono::milliseconds(0)))
            throw pipeline_error(Where(mDescription, *s->description) + ": startup failed with " +
                                 Tarvo::StatusName(*failed));
        if (!mUnitHandler.waitStarted(s->unit, mTimeout, before + 1))
            throw pipeline_error(Where(mDescription, *s->description) + ": did not report started in time");
    }
    for (unit_slot& s : mSlots) {
        const auto status = mActionHandler.waitActionDone(s.unit, mTimeout);
        if (!status)
            throw pipeline_error(Where(mDescription, *s.description) + ": setup was not answered in time");
        if (*status != Tarvo::kS_OK)
            throw pipeline_error(Where(mDescription, *s.description) + ": setup answered " + Tarvo::StatusName(*status));
    }

    for (const alarm_description& alarm : mDescription.alarms)
        mAlarms.raiseAfter(alarm.text, alarm.at);
    // A period of zero or less turns periodic collection off.
    if (mDescription.stats_period.count() > 0)
        mStats.startPeriodic(mDescription.stats_period);
}

bool pipeline::waitSourceEnded(std::chrono::milliseconds timeout, std::uint64_t n)
{
    return mMedia.waitEnded(n, timeout);
}

void pipeline::stopServices() noexcept
{
    // The services are stopped once, whether through stop or teardown.
    if (mServicesStopped)
        return;
    mServicesStopped = true;
    // No alarm or collection may reach a unit once it is being stopped; the
    // last collection gives the final counters.
    mAlarms.stop();
    mStats.stop();
    if (mStarted)
        mStats.collectNow();
    mStats.clearProviders();
}

void pipeline::shutdownUnits() noexcept
{
    for (unit_slot* s : producersFirst()) {
        if (!s->startup_called)
            continue;
        s->startup_called = false;
        // A unit that never reported started is not waited for; otherwise the stop notices must
        // catch up to its start count.
        const std::size_t started = mUnitHandler.count(unit_notice_kind::started, s->unit);
        s->unit->shutdown();
        if (started != 0 && !mUnitHandler.waitStopped(s->unit, mTimeout, started)) {
            s->stopped_wait_failed = true;
            TARVO_LOG(kLOG_ERROR, "fail: unit did not stop <%s>", s->description->name.c_str());
        }
    }
}

void pipeline::stop()
{
    stopServices();
    shutdownUnits();
    // The throw comes only after every unit was asked to shut down, and it names the first stuck
    // unit.
    const auto left = stuck();
    if (!left.empty())
        throw pipeline_error("unit \"" + left.front() + "\" did not report stopped in time");
}

void pipeline::run(std::chrono::milliseconds limit)
{
    start();
    // The result is not checked, so stop also runs when the source did not end within the limit.
    waitSourceEnded(limit);
    stop();
}

void pipeline::teardown() noexcept
{
    if (mTornDown)
        return;
    mTornDown = true;
    stopServices();
    shutdownUnits();

    // Producers before their consumers; nodes after the units made through
    // them, since those may share the node's code.
    std::vector<unit_slot*> order = producersFirst();
    // stable_partition keeps the producers-first order within the non-node and node groups.
    std::stable_partition(order.begin(), order.end(), [](const unit_slot* s) { return !s->is_node; });
    std::set<std::string> keepLoaded;
    for (unit_slot* s : order) {
        if (s->unit == nullptr)
            continue;
        // A stuck unit is left alive, and its bundle is kept loaded so its code stays mapped.
        if (s->stopped_wait_failed) {
            keepLoaded.insert(s->bundle);
            continue; // destroying it would join a worker that never ends
        }
        s->unit->destroy();
        s->unit = nullptr;
    }
    // Blobs built by a deliverable must be released before its code goes.
    for (auto& [name, recorder] : mOutputs)
        recorder->clear();
    for (auto& [name, loader] : mLoaders) {
        if (keepLoaded.count(name) != 0) {
            TARVO_LOG(kLOG_ERROR, "fail: left loaded <%s> (a unit did not stop)", name.c_str());
            (void)loader.release();
        }
    }
    mLoaders.clear();
}

} // namespace plenar_host
