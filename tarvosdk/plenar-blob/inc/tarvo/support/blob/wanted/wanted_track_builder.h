// Builds a wanted track blob. Belongs to its creator (one thread at a time),
// who ends it with destroy() whether or not build() was called.
#pragma once

#include "tarvo/support/blob/wanted/wanted_match.h"
#include "tarvo/wanted_track_like.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

// "wanted_track_builder_like" and "like" -> the typed face;
// "blob_builder_like" and "destroyable_like" -> the builder face.
class wanted_track_builder final : public blob_builder_like, public wanted_track_builder_like {
public:
    wanted_track_builder(std::uint64_t ts, std::string ref, std::string format) noexcept;

    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;

    // kS_INVALID_PARAMS for a null name.
    int setup(const wchar_t* listName) override;
    // kS_INVALID_PARAMS for a null text; kS_FAILED past the matches an
    // enumerator can reach.
    int putWantedMatch(const wchar_t* text, std::uint8_t dist) override;

    // Name and matches move into the blob; the builder is left empty.
    blob_like* build() override;
    void destroy() override;

private:
    ~wanted_track_builder() = default;

    std::uint64_t mTs;
    std::string mRef;
    std::string mFormat;
    std::wstring mListName;
    std::vector<wanted_match> mMatches;
};

} // namespace Tarvo::Support::Internal
