// The wanted track blob: a list name and its matches, fixed at build time,
// read through the reader embedded in the blob; each getListMatches()
// allocates an enumerator.
#pragma once

#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/wanted/wanted_match.h"
#include "tarvo/wanted_track_like.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class wanted_track_blob final : public blob {
public:
    wanted_track_blob(std::uint64_t ts, std::string ref, std::string format, std::wstring listName,
                      std::vector<wanted_match> matches) noexcept;

    blob_reader_like* createReader() override;

    // "wanted_track_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public wanted_track_reader_like, public blob_reader_like {
    public:
        explicit reader(const wanted_track_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        const wchar_t* getListName() const override;
        wanted_match_enumerator_like* getListMatches() override;

    private:
        const wanted_track_blob& mBlob;
    };

private:
    ~wanted_track_blob() override = default;

    reader mReader;
    std::wstring mListName;
    std::vector<wanted_match> mMatches;
};

} // namespace Tarvo::Support::Internal
