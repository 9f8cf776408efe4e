// The packed BGR frame and its embedded reader.
#include "tarvo/support/blob/video/bgr_video_frame_blob.h"

#include "tarvo/support/query_faces.h"

namespace Tarvo::Support::Internal {
namespace {

using reader = bgr_video_frame_blob::reader;

// Here "like" resolves to blob_reader_like rather than the BGR reader face, and so does
// "destroyable_like".
constexpr face_entry<reader> kReaderFaces[] = {
    {"bgr_frame_reader_like", &face_of<reader, bgr_frame_reader_like>},
    {"blob_reader_like", &face_of<reader, blob_reader_like>},
    {"destroyable_like", &face_of<reader, blob_reader_like>},
    {"like", &face_of<reader, blob_reader_like>},
};

} // namespace

bgr_video_frame_blob::bgr_video_frame_blob(std::uint64_t ts, std::string ref, std::string format,
                                           std::uint16_t width, std::uint16_t height, std::uint16_t stride,
                                           std::vector<std::uint8_t> pixels) noexcept
    : blob(ts, std::move(ref), std::move(format))
    , mReader(*this)
    , mWidth(width)
    , mHeight(height)
    , mStride(stride)
    , mPixels(std::move(pixels))
{
}

// Destroying the frame frees the pixel vector, so pointers taken from getBuffer become invalid.
bgr_video_frame_blob::~bgr_video_frame_blob() = default;

blob_reader_like* bgr_video_frame_blob::createReader()
{
    // The same embedded reader is returned on each call.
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

std::uint16_t reader::getWidth() const
{
    return mFrame.mWidth;
}

std::uint16_t reader::getHeight() const
{
    return mFrame.mHeight;
}

std::uint16_t reader::getStride() const
{
    return mFrame.mStride;
}

std::uint32_t reader::getBufferSize() const
{
    // The count is the vector's byte size narrowed to 32 bits.
    return static_cast<std::uint32_t>(mFrame.mPixels.size());
}

const std::uint8_t* reader::getBuffer() const
{
    // Points into the frame's own vector and stays valid only while the frame lives.
    return mFrame.mPixels.data();
}

} // namespace Tarvo::Support::Internal
