// One wanted-list entry a plate matched: its text and distance. A value owned
// by the track (builder, then blob); handed out borrowed.
#pragma once

#include "tarvo/wanted_track_like.h"

#include <cstdint>
#include <string>

namespace Tarvo::Support::Internal {

// Answers "wanted_match_like" and "like".
class wanted_match final : public wanted_match_like {
public:
    wanted_match(std::wstring text, std::uint8_t dist) noexcept
        : mText(std::move(text))
        , mDist(dist)
    {
    }
    wanted_match(wanted_match&&) noexcept = default;
    wanted_match& operator=(wanted_match&&) noexcept = default;
    ~wanted_match() = default;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    const wchar_t* getMatchText() const override { return mText.c_str(); }
    std::uint8_t getMatchDist() const override { return mDist; }

private:
    std::wstring mText;
    std::uint8_t mDist;
};

} // namespace Tarvo::Support::Internal
