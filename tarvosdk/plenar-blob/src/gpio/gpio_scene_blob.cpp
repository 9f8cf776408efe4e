// The GPIO scene blob and its embedded reader.
#include "tarvo/support/blob/gpio/gpio_scene_blob.h"

#include "tarvo/support/blob/gpio/gpio_scene_inputs_enumerator.h"
#include "tarvo/support/query_faces.h"

#include <new>

namespace Tarvo::Support::Internal {
namespace {

using scene_reader = gpio_scene_blob::reader;

// Maps face names to casts of the scene reader. "like" and gpio_scene_reader_like give the same
// face, and destroyable_like goes through blob_reader_like.
constexpr face_entry<scene_reader> kReaderFaces[] = {
    {"gpio_scene_reader_like", &face_of<scene_reader, gpio_scene_reader_like>},
    {"like", &face_of<scene_reader, gpio_scene_reader_like>},
    {"blob_reader_like", &face_of<scene_reader, blob_reader_like>},
    {"destroyable_like", &face_of<scene_reader, blob_reader_like>},
};

} // namespace

// The input vector is moved in. mReader keeps only a reference to this blob.
gpio_scene_blob::gpio_scene_blob(std::uint64_t ts, std::string ref, std::string format,
                                 std::vector<gpio_scene_input> inputs) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mInputs(std::move(inputs))
{
}

blob_reader_like* gpio_scene_blob::createReader()
{
    // Always returns the embedded reader, with no allocation, so it lives as long as the blob.
    return &mReader;
}

const void* gpio_scene_blob::reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* gpio_scene_blob::reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

gpio_scene_inputs_enumerator_like* gpio_scene_blob::reader::getInputs()
{
    // Each call allocates a fresh enumerator over the inputs, so separate walks do not share a
    // position. The result is null on out-of-memory.
    return new (std::nothrow) gpio_scene_inputs_enumerator(mBlob.mInputs);
}

} // namespace Tarvo::Support::Internal
