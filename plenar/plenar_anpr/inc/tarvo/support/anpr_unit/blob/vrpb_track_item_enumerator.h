// vrpb_track::track_item_enumerator: walks the observations of a track blob
// with a 16-bit position (65535 before the first). New per getItems(), ended
// by the caller's destroy(); it borrows the blob's content and must not
// outlive the caller's reference to the blob. One thread at a time.
//
// Answers "anpr_track_item_enumerator_like", "enumerator_like",
// "destroyable_like" and "like".
#pragma once

#include "tarvo/support/anpr_unit/blob/vrpb_track_item.h"

#include <vector>

namespace Tarvo::Support::AnprUnit {

class vrpb_track::track_item_enumerator final : public anpr_track_item_enumerator_like {
public:
    track_item_enumerator(const std::vector<vrp_static>& observations, const std::wstring& text,
                          std::uint32_t templateCode) noexcept
        : mObservations(observations)
        , mView(text, templateCode)
    {
    }
    track_item_enumerator(const track_item_enumerator&) = delete;
    track_item_enumerator& operator=(const track_item_enumerator&) = delete;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    void destroy() override;
    void reset() override;
    bool moveNext() override;
    // Points the embedded view at the current observation; valid until the
    // next getCurrent(), moveNext() or destroy().
    anpr_track_item_like* getCurrent() override;

private:
    ~track_item_enumerator() = default;

    std::size_t count() const noexcept;

    const std::vector<vrp_static>& mObservations;
    Tarvo::Support::Internal::enum_position<std::uint16_t> mPosition;
    track_item mView;
};

} // namespace Tarvo::Support::AnprUnit
