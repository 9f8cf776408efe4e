// A video file written with FFmpeg's libraries: BGR frames in, encoded and
// muxed into the container the file name's extension names (".mp4",
// ".avi"). Frame i gets the presentation time i / fps, so a decoder's time
// stamps follow scene_clock.h.
//
// The codec is chosen from a list of preferences: the first one this
// FFmpeg can encode with is used (codec_name() tells which).
//
// Owns every FFmpeg object it makes; one thread. Faults throw
// std::runtime_error naming the file and FFmpeg's reason.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plenar_scenes {

struct video_codec_choice {
    const char* encoder; // an encoder name ("libx264"), or null: any encoder of `codec`
    int codec;           // an AVCodecID
};

class video_file {
public:
    video_file(const std::string& path, const std::vector<video_codec_choice>& preferences, int width, int height,
               int fps);
    video_file(const video_file&) = delete;
    video_file& operator=(const video_file&) = delete;
    ~video_file();

    // `bgr` is CV_8UC3 of the file's size.
    void write(const cv::Mat& bgr);
    // Drains the encoder and writes the trailer; the file is complete after it.
    void finish();

    const std::string& codec_name() const { return mCodecName; }
    // Whether the first preference was taken.
    bool preferred() const { return mPreferred; }

private:
    struct state;
    void drain();

    std::unique_ptr<state> mState;
    std::string mPath;
    std::string mCodecName;
    bool mPreferred = false;
    std::int64_t mNext = 0;
};

// H.264 in MP4 (libx264, else any H.264 encoder, else MPEG-4 part 2), and
// Motion JPEG in AVI.
std::vector<video_codec_choice> Mp4Codecs();
std::vector<video_codec_choice> AviCodecs();

} // namespace plenar_scenes
