// Builds a weigh-station event blob. Belongs to its creator (one thread at a
// time), who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/support/blob/waga/waga_event_values.h"
#include "tarvo/waga_event_like.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// "waga_event_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class waga_event_builder final : public blob_builder_like, public waga_event_builder_like {
public:
    waga_event_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_INVALID_PARAMS, nothing stored, for the first null text among
    // front plate, back plate, axle layout, then plate provider, lane name.
    int setup(std::uint64_t eventId, std::uint32_t eventDur,
              const char* vrpProvider, const char* aVrpFront, const char* aVrpBack,
              const char* anAxleLayout, const char* laneName,
              std::int8_t vrpFrontW, std::int8_t vrpBackW,
              std::uint32_t vehicleSpeed, std::uint32_t vehicleClass, std::uint32_t axleCount,
              std::uint32_t vehicleWeight, std::uint32_t sizeH, std::uint32_t sizeW, std::uint32_t sizeL,
              std::int32_t laneTemp) override;

    // No check that setup() was called: such a blob has empty texts and
    // zero numbers.
    blob_like* build() override;
    void destroy() override;

private:
    ~waga_event_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    waga_event_values mValues;
};

} // namespace Tarvo::Support::Internal
