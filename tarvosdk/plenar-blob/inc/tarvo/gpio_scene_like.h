// The GPIO scene: the states of a set of named digital inputs at one moment.
//
// Slot order of every interface below is fixed (an independent host calls by
// slot).
#pragma once

#include "tarvo/blob_like.h"

#include <cstdint>

namespace Tarvo {

class gpio_scene_factory_like : public like {
public:
    // The new builder's blob_builder_like face, or null when `ref` or
    // `format` is null.
    virtual blob_builder_like* createGpioSceneBuilder(std::uint64_t ts, const char* ref, const char* format) = 0;

protected:
    ~gpio_scene_factory_like() = default;
};

class gpio_scene_builder_like : public like {
public:
    // Appends one input; the reference text is copied. kS_INVALID_PARAMS for
    // a null reference, kS_FAILED when the scene is full (254 inputs).
    virtual int setupGpioSceneInput(const char* ref, bool state) = 0;

protected:
    ~gpio_scene_builder_like() = default;
};

// One input, borrowed from its blob.
class gpio_scene_input_like : public like {
public:
    virtual const char* getRef() const = 0;
    virtual bool getState() const = 0;

protected:
    ~gpio_scene_input_like() = default;
};

class gpio_scene_inputs_enumerator_like : public enumerator_like {
public:
    // The current input, or null when none is current.
    virtual gpio_scene_input_like* getCurrent() = 0;

protected:
    ~gpio_scene_inputs_enumerator_like() = default;
};

class gpio_scene_reader_like : public like {
public:
    // A new enumerator before the first input, in the order they were set
    // up; the caller ends it with destroy(). Null when out of memory.
    virtual gpio_scene_inputs_enumerator_like* getInputs() = 0;

protected:
    ~gpio_scene_reader_like() = default;
};

} // namespace Tarvo
