// The GPIO scene blob: input states fixed at build time, read through the
// reader embedded in the blob; each getInputs() allocates an enumerator.
#pragma once

#include "tarvo/gpio_scene_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/gpio/gpio_scene_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class gpio_scene_blob final : public blob {
public:
    gpio_scene_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<gpio_scene_input> inputs) noexcept;

    blob_reader_like* createReader() override;

    // "gpio_scene_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public gpio_scene_reader_like, public blob_reader_like {
    public:
        explicit reader(const gpio_scene_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        gpio_scene_inputs_enumerator_like* getInputs() override;

    private:
        const gpio_scene_blob& mBlob;
    };

private:
    ~gpio_scene_blob() override = default;

    reader mReader;
    std::vector<gpio_scene_input> mInputs;
};

} // namespace Tarvo::Support::Internal
