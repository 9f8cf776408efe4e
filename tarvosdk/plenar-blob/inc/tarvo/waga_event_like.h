// The weigh-station event: one vehicle passing a weigh-in-motion lane, with
// its plates, speed, weight, axles and size, and the lane's temperature.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class waga_event_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createWagaEventBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~waga_event_factory_like() = default;
};

class waga_event_builder_like : public like {
public:
    // All five texts are copied. A null front plate, back plate or axle
    // layout (checked in that order), or a null plate provider or lane name,
    // gives kS_INVALID_PARAMS and stores nothing.
    virtual int setup(std::uint64_t eventId, std::uint32_t eventDur,
                      const char* vrpProvider, const char* aVrpFront, const char* aVrpBack,
                      const char* anAxleLayout, const char* laneName,
                      std::int8_t vrpFrontW, std::int8_t vrpBackW,
                      std::uint32_t vehicleSpeed, std::uint32_t vehicleClass, std::uint32_t axleCount,
                      std::uint32_t vehicleWeight, std::uint32_t sizeH, std::uint32_t sizeW, std::uint32_t sizeL,
                      std::int32_t laneTemp) = 0;

protected:
    ~waga_event_builder_like() = default;
};

// Texts point into the blob and are never null.
class waga_event_reader_like : public like {
public:
    virtual std::uint64_t getEventId() const = 0;
    // The blob's time stamp.
    virtual std::uint64_t getEventTs() const = 0;
    virtual std::uint32_t getEventDur() const = 0;
    virtual const char* getVrpProvider() const = 0;
    virtual const char* getVrpFront() const = 0;
    virtual std::int8_t getVrpFrontW() const = 0;
    virtual const char* getVrpBack() const = 0;
    virtual std::int8_t getVrpBackW() const = 0;
    virtual std::uint32_t getVehicleSpeed() const = 0;
    virtual std::uint32_t getVehicleWeight() const = 0;
    virtual std::uint32_t getVehicleClass() const = 0;
    virtual const char* getAxleLayout() const = 0;
    virtual std::uint32_t getAxleCount() const = 0;
    virtual std::uint32_t getSizeH() const = 0;
    virtual std::uint32_t getSizeW() const = 0;
    virtual std::uint32_t getSizeL() const = 0;
    virtual const char* getLaneName() const = 0;
    virtual std::int32_t getLaneTemp() const = 0;

protected:
    ~waga_event_reader_like() = default;
};

} // namespace Tarvo
