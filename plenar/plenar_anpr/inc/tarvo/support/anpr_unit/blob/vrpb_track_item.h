// vrpb_track::track_item: the view through which an observation enumerator
// shows its current observation. Embedded in the enumerator and pointed at
// one observation of the blob at a time; the plate distance compares it with
// the track's own text and template. Answers "anpr_track_item_like" and
// "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track.h"

namespace Tarvo::Support::AnprUnit {

class vrpb_track::track_item final : public anpr_track_item_like {
public:
    // `text` and `templateCode` are the track's.
    track_item(const std::wstring& text, std::uint32_t templateCode) noexcept
        : mTrackText(text)
        , mTrackTemplate(templateCode)
    {
    }
    track_item(const track_item&) = delete;
    track_item& operator=(const track_item&) = delete;

    void show(const vrp_static& observation) noexcept { mObservation = &observation; }

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    std::uint64_t getTs() const override;
    std::uint64_t getId() const override;
    void getQuad(quad2_i16* quad) const override;
    void getCarRect(rect2_i16* rect) const override;
    const wchar_t* getText() const override;
    std::uint32_t getTemplate() const override;
    std::uint8_t getWeight() const override;
    int getPlateDist() const override;

private:
    const std::wstring& mTrackText;
    std::uint32_t mTrackTemplate;
    const vrp_static* mObservation = nullptr;
};

} // namespace Tarvo::Support::AnprUnit
