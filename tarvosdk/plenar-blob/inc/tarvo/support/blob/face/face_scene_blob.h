// The face scene blob: items fixed at build time, read through the reader
// embedded in the blob; each getItems() allocates an enumerator.
#pragma once

#include "tarvo/face_scene_like.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/face/face_scene_item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarvo::Support::Internal {

class face_scene_blob final : public blob {
public:
    face_scene_blob(std::uint64_t ts, std::string ref, std::string format, std::vector<face_scene_item> items) noexcept;

    blob_reader_like* createReader() override;

    // "face_scene_reader_like" and "like" -> the typed face;
    // "blob_reader_like" and "destroyable_like" -> the reader face.
    // destroy() does nothing.
    class reader final : public face_scene_reader_like, public blob_reader_like {
    public:
        explicit reader(const face_scene_blob& blob) noexcept : mBlob(blob) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        const void* queryConstLike(const char* name) const override;
        void* queryLike(const char* name) override;
        void destroy() override {}

        face_scene_item_enumerator_like* getItems() override;

    private:
        const face_scene_blob& mBlob;
    };

private:
    ~face_scene_blob() override = default;

    reader mReader;
    std::vector<face_scene_item> mItems;
};

} // namespace Tarvo::Support::Internal
