// A probe unit belongs to the host from Unit__Create until its destroy().
#include "probe_unit.h"

#include "tarvo/support/log.h"
#include "tarvo/support/query_faces.h"

#include <exception>
#include <string>

namespace Tarvo::Support::Probe {

namespace {

// Setup, startup and shutdown do nothing, so the handlers passed to them are never called.
// destroy() deletes the object, and the host must not use the pointer after that.
class probe_unit final : public unit_like {
public:
    explicit probe_unit(const char* name) : mName(name) {}

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    void destroy() override { delete this; }
    const char* getName() const override { return mName.c_str(); }
    void setup(async_action_handler_like*, const char*) override {}
    void startup(unit_handler_like*) override {}
    void shutdown() override {}

    virtual ~probe_unit() = default;

private:
    const std::string mName;
};

// All three names map to the same unit_like view of the object, so the host gets one identity
// whichever of these names it asks for.
constexpr face_entry<probe_unit> kProbeFaces[] = {
    {"unit_like", &face_of<probe_unit, unit_like>},
    {"destroyable_like", &face_of<probe_unit, unit_like>},
    {"like", &face_of<probe_unit, unit_like>},
};

const void* probe_unit::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kProbeFaces);
}

void* probe_unit::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kProbeFaces);
}

} // namespace

// Any std::exception thrown while allocating the unit or copying its name is caught and logged, so
// nothing escapes this noexcept entry point; the caller gets null instead.
unit_like* Unit__Create(const char* name, const char* /*conf*/) noexcept
{
    try {
        auto* unit = new probe_unit(name);
        TARVO_LOG(kLOG_DEBUG, "done: probe (name:%s)", unit->getName());
        return unit;
    } catch (const std::exception& e) {
        TARVO_LOG(kLOG_ERROR, "fail: exception <%s>", e.what());
        return nullptr;
    }
}

} // namespace Tarvo::Support::Probe
