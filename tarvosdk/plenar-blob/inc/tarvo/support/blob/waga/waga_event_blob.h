// The weigh-station event blob: values fixed at build time, read through the
// reader embedded in the blob.
#pragma once

#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/waga/waga_event_values.h"
#include "tarvo/waga_event_like.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// The reader is a member of the blob, so it is created and destroyed with it and is never
// allocated on its own.
class waga_event_blob final : public blob {
public:
    waga_event_blob(std::uint64_t ts, std::string ref, std::string format, waga_event_values values) noexcept;

    blob_reader_like* createReader() override;

    // "waga_event_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public waga_event_reader_like, public blob_reader_like {
    public:
        // The reader keeps only a reference to its blob and reads the values on each call, so it
        // must not be used once the blob is gone.
        explicit reader(const waga_event_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint64_t getEventId() const override;
        std::uint64_t getEventTs() const override;
        std::uint32_t getEventDur() const override;
        const char* getVrpProvider() const override;
        const char* getVrpFront() const override;
        std::int8_t getVrpFrontW() const override;
        const char* getVrpBack() const override;
        std::int8_t getVrpBackW() const override;
        std::uint32_t getVehicleSpeed() const override;
        std::uint32_t getVehicleWeight() const override;
        std::uint32_t getVehicleClass() const override;
        const char* getAxleLayout() const override;
        std::uint32_t getAxleCount() const override;
        std::uint32_t getSizeH() const override;
        std::uint32_t getSizeW() const override;
        std::uint32_t getSizeL() const override;
        const char* getLaneName() const override;
        std::int32_t getLaneTemp() const override;

    private:
        // Being a nested class, the reader may read the blob's private mValues through this
        // reference without any accessor.
        const waga_event_blob& mBlob;
    };

private:
    // Private, so no one outside can delete or stack-allocate the blob; it ends only when the
    // base's release() drops the last reference and runs delete this.
    ~waga_event_blob() override = default;

    // Declared before mValues, so it is constructed first. That order is harmless because the
    // reader's constructor only stores the reference and reads nothing from the blob.
    reader mReader;
    waga_event_values mValues;
};

} // namespace Tarvo::Support::Internal
