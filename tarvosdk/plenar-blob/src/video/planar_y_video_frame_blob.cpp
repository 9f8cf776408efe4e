// The grey frame and its embedded reader.
#include "tarvo/support/blob/video/planar_y_video_frame_blob.h"

#include "tarvo/support/blob/video/planar_frame_geometry.h"
#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using reader = planar_y_video_frame_blob::reader;

// "like" and "destroyable_like" both resolve to blob_reader_like.
constexpr face_entry<reader> kReaderFaces[] = {
    {"rask_image_reader_like", &face_of<reader, rask_image_reader_like>},
    {"planar_y_video_frame_reader_like", &face_of<reader, planar_y_video_frame_reader_like>},
    {"buffer_reader_like", &face_of<reader, buffer_reader_like>},
    {"blob_reader_like", &face_of<reader, blob_reader_like>},
    {"destroyable_like", &face_of<reader, blob_reader_like>},
    {"like", &face_of<reader, blob_reader_like>},
};

} // namespace

planar_y_video_frame_blob::planar_y_video_frame_blob(std::uint64_t ts, std::string ref, std::string format,
                                                     rask_image* image) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mImage(rask_image_ptr::retain(image))
{
}

// The defaulted destructor releases mImage together with the frame.
planar_y_video_frame_blob::~planar_y_video_frame_blob() = default;

blob_reader_like* planar_y_video_frame_blob::createReader()
{
    // The same embedded reader is returned on every call.
    return &mReader;
}

const void* reader::queryConstLike(const char* name) const
{
    return QueryFaces(this, name, kReaderFaces);
}

void* reader::queryLike(const char* name)
{
    return QueryFacesMutable(this, name, kReaderFaces);
}

// Embedded in the frame: nothing to end.
void reader::destroy() {}

rask_image* reader::getRaskImage() const
{
    // This is the raw pointer, and the frame keeps holding the image.
    return mFrame.mImage.get();
}

std::uint16_t reader::getWidth() const
{
    // Each getter recomputes the luma plane from the image with LumaPlaneOf, so nothing is cached
    // in the reader.
    return LumaPlaneOf(mFrame.mImage.get()).width;
}

std::uint16_t reader::getHeight() const
{
    return LumaPlaneOf(mFrame.mImage.get()).height;
}

std::uint16_t reader::getStrideY() const
{
    return LumaPlaneOf(mFrame.mImage.get()).stride;
}

std::uint32_t reader::getBufferSizeY() const
{
    return LumaPlaneOf(mFrame.mImage.get()).size();
}

const std::uint8_t* reader::getBufferY() const
{
    return LumaPlaneOf(mFrame.mImage.get()).data;
}

std::uint32_t reader::getBufferSize() const
{
    // The whole buffer is reported as just the luma plane, with the same size and pointer as
    // getBufferSizeY and getBufferY.
    return LumaPlaneOf(mFrame.mImage.get()).size();
}

const std::uint8_t* reader::getBuffer() const
{
    return LumaPlaneOf(mFrame.mImage.get()).data;
}

} // namespace Tarvo::Support::Internal
