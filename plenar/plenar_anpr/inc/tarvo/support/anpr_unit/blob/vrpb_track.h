// vrpb_track: the "ANPR/TRACK" blob - one reported plate track, taken over
// from a vrp_track and fixed from then on. Its reference text is empty.
//
// It holds the track's frame reference (when the track still had one) and
// releases it when destroyed. Its observations are the single list made at
// creation from the track's primary and secondary lists (the secondary list
// stays empty). The reader is embedded (createReader() returns it every
// time; its destroy() does nothing); observation and alarm enumerators are
// new objects that the caller destroys. Views and texts are borrowed from
// the blob. Made only by Blob__CreateAnprTrack; ended by the last release().
#pragma once

#include "tarvo/anpr_track_like.h"
#include "tarvo/support/anpr_unit/track/vrp_track.h"
#include "tarvo/support/anpr_unit/track/vrp_track_items.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/enum_position.h"
#include "tarvo/support/blob/item_enumerator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::AnprUnit {

class vrpb_track final : public Tarvo::Support::blob {
public:
    // Observations and alarm names an enumerator's 16-bit position can
    // reach. Blob__CreateAnprTrack keeps no more than this (and says so in
    // the log), so enumeration never wraps into a wrong item.
    static constexpr std::size_t kMaxItems = Tarvo::Support::Internal::enum_position<std::uint16_t>::kCapacity;
    static constexpr std::size_t kMaxAlarms = Tarvo::Support::Internal::enum_position<std::uint16_t>::kCapacity;

    // `track` is taken over as it is: its primary list is the blob's
    // observation list (at most kMaxItems), its secondary list normally
    // empty, and it names at most kMaxAlarms alarms.
    vrpb_track(std::uint64_t ts, vrp_track track) noexcept;

    blob_reader_like* createReader() override;

    class track_item;
    // The enumerators are the SDK's generic one (vrpb_track_item_enumerator.h,
    // vrpb_track_alarm_enumerator.h).
    struct track_item_traits;
    struct alarm_traits;
    using track_item_enumerator = Tarvo::Support::Internal::item_enumerator<track_item_traits>;
    using alarm_enumerator = Tarvo::Support::Internal::item_enumerator<alarm_traits>;

    // "anpr_track_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face (the same
    // sub-object: the typed interface derives from blob_reader_like).
    class track_reader final : public anpr_track_reader_like {
    public:
        explicit track_reader(const vrpb_track& track) noexcept : mTrack(track) {}
        track_reader(const track_reader&) = delete;
        track_reader& operator=(const track_reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        std::uint8_t getEngineRef() const override;
        std::uint8_t getStat() const override;
        alarm_enumerator_like* getAlarms() const override;
        anpr_track_item_enumerator_like* getItems() const override;
        std::uint32_t getSize() const override;
        const wchar_t* getText() const override;
        std::uint32_t getTemplate() const override;
        const char* getCounry2() const override;
        const char* getCounry3() const override;
        float getConfidence() const override;
        std::uint64_t getMinTs() const override;
        std::uint64_t getMaxTs() const override;
        bool getQuad(std::uint64_t ts, quad2_i16* quad) const override;
        bool getVehicleRect(std::uint64_t ts, rect2_i16* rect) const override;
        int getDirection() const override;

    private:
        const vrpb_track& mTrack;
    };

private:
    ~vrpb_track() override = default;

    blob_ptr mFrame;
    std::vector<std::string> mAlarms;
    std::wstring mText;
    std::uint32_t mTemplate;
    float mConfidence;
    vrp_track_items mItems;
    std::uint8_t mStat;
    std::uint8_t mEngineRef;
    track_reader mReader;
};

} // namespace Tarvo::Support::AnprUnit
