// The video files decode with FFmpeg to the scene's size, frame count and
// frame rate, each frame at the time stamp of the truth's clock; the MP4 is
// H.264 where this FFmpeg has libx264.
#include "scene_kit.h"

#include "scene_clock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <memory>

namespace plenar_scenes_testing {
namespace {

// What Decode learns from one file; it stays at these defaults (zero size, 0/1 rate, no frames)
// when the file or its decoder cannot be opened.
struct decoded_video {
    int width = 0;
    int height = 0;
    AVRational rate{0, 1};
    std::string codec;
    std::vector<std::int64_t> micros; // each decoded frame's time stamp
};

// Deleters for the unique_ptrs below: FFmpeg's free functions take a pointer to the pointer, so
// each is handed the address of its own parameter copy.
struct input_closer {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct codec_closer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct frame_closer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct packet_closer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Opens the file, picks FFmpeg's best video stream, decodes every packet of it and records each
// frame's time stamp in microseconds from the stream's start; each fault is an ADD_FAILURE and
// returns what was filled so far.
decoded_video Decode(const std::string& path)
{
    decoded_video out;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    std::unique_ptr<AVFormatContext, input_closer> format(raw);
    EXPECT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        ADD_FAILURE() << "no video stream in " << path;
        return out;
    }
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, codec_closer> codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        ADD_FAILURE() << "cannot open the decoder of " << path;
        return out;
    }
    out.codec = decoder->name;
    out.width = codec->width;
    out.height = codec->height;
    // avg_frame_rate is 0/x when the container does not know it; r_frame_rate is then the stream's
    // base rate.
    out.rate = stream->avg_frame_rate.num != 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    std::unique_ptr<AVFrame, frame_closer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, packet_closer> packet(av_packet_alloc());
    // Drains every frame the decoder has ready; it runs after each packet and once more after the
    // flush, since a decoder may hold frames back.
    const auto receive = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const std::int64_t pts = frame->best_effort_timestamp;
            // Example: pts 3600 in time base 1/90000 with start_time 0 gives 40000 µs, frame 1 at
            // 25 fps.
            out.micros.push_back(av_rescale_q(pts - (stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time),
                                              stream->time_base, AVRational{1, 1000000}));
            EXPECT_EQ(frame->width, out.width);
            EXPECT_EQ(frame->height, out.height);
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            EXPECT_GE(avcodec_send_packet(codec.get(), packet.get()), 0);
            receive();
        }
        // Packets of other streams are unreferenced too, so av_read_frame can refill the same
        // packet.
        av_packet_unref(packet.get());
    }
    // A null packet starts draining, so the frames still inside the decoder come out in the
    // receive below.
    avcodec_send_packet(codec.get(), nullptr);
    receive();
    return out;
}

struct video_case {
    const char* file;
    int fps;
};

void PrintTo(const video_case& c, std::ostream* os)
{
    *os << c.file << " at " << c.fps << " fps";
}

// Each case renders the same small scene at the case's frame rate and decodes one of its files.
class SceneVideo : public testing::TestWithParam<video_case> {};

TEST_P(SceneVideo, DecodesToTheScene)
{
    plenar_scenes::scene_options o = SmallScene(5, 1.2);
    o.fps = GetParam().fps;
    const rendered_scene& scene = Rendered(o);
    // The frame count comes from the first truth line, so this test and the truth have to agree on
    // it.
    const int frames = scene.truth_lines.front()["frames"].asInt();
    const decoded_video video = Decode(scene.dir + "/" + GetParam().file);
    EXPECT_EQ(video.width, o.width);
    EXPECT_EQ(video.height, o.height);
    // av_cmp_q compares the fractions by value, so 50/2 matches 25/1.
    EXPECT_EQ(av_cmp_q(video.rate, AVRational{o.fps, 1}), 0) << video.rate.num << "/" << video.rate.den;
    // An ASSERT, because the loop below reads micros by the truth's frame index.
    ASSERT_EQ(static_cast<int>(video.micros.size()), frames);
    for (int i = 0; i < frames; ++i) {
        // Decoded times start at zero; plus kEpochMicros they must equal the truth clock's time
        // for frame i at this rate.
        EXPECT_EQ(static_cast<std::uint64_t>(video.micros[static_cast<std::size_t>(i)]) + plenar_scenes::kEpochMicros,
                  plenar_scenes::FrameMicros(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(o.fps)))
            << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SceneVideo,
                         testing::Values(video_case{"scene.mp4", 25}, video_case{"scene.avi", 25},
                                         video_case{"scene.mp4", 30}, video_case{"scene.avi", 30}),
                         [](const testing::TestParamInfo<video_case>& info) {
                             // substr(6) drops the "scene." prefix, giving names such as "mp4_25".
                             return std::string(info.param.file).substr(6) + "_" + std::to_string(info.param.fps);
                         });

TEST(SceneVideo, Mp4IsH264WhereLibx264IsAvailable)
{
    // Without libx264 the MP4's codec is not checked, and the AVI check below is skipped with it.
    if (avcodec_find_encoder_by_name("libx264") == nullptr)
        GTEST_SKIP() << "this FFmpeg has no libx264";
    const rendered_scene& scene = Rendered(SmallScene(5, 1.2));
    EXPECT_EQ(Decode(scene.dir + "/scene.mp4").codec, "h264");
    EXPECT_EQ(Decode(scene.dir + "/scene.avi").codec, "mjpeg");
}

} // namespace
} // namespace plenar_scenes_testing
