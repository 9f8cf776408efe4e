/*
 * Encodes BGR frames into a video file through FFmpeg. The constructor picks the first encoder it
 * can find from a preference list, then opens the container, the encoder and the stream, writes
 * the header, and sets up one reusable frame, one packet and a BGR-to-encoder scaler. write
 * converts and sends one frame, then drain moves every packet that is ready into the file. finish
 * flushes the encoder with a null frame, drains, writes the trailer and closes the file, and runs
 * at most once. The state's deleters free everything; destroying the object without finish writes
 * no trailer.
 */
#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>

namespace plenar_scenes {

namespace {

std::string AvError(int code)
{
    // Zero-filled so the text stays terminated even if av_strerror writes nothing.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct format_closer {
    void operator()(AVFormatContext* f) const
    {
        // Closes the output only for formats that do their own file I/O; after finish, avio_closep
        // has already nulled pb.
        if (f->pb != nullptr && (f->oformat->flags & AVFMT_NOFILE) == 0)
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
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
struct scaler_closer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

} // namespace

// The members are destroyed in reverse order: scaler, packet, frame, codec, then format.
struct video_file::state {
    std::unique_ptr<AVFormatContext, format_closer> format;
    std::unique_ptr<AVCodecContext, codec_closer> codec;
    std::unique_ptr<AVFrame, frame_closer> frame;
    std::unique_ptr<AVPacket, packet_closer> packet;
    std::unique_ptr<SwsContext, scaler_closer> scaler;
    AVStream* stream = nullptr; // owned by `format`
    bool finished = false;
};

std::vector<video_codec_choice> Mp4Codecs()
{
    // First libx264 by name, then any H.264 encoder, then MPEG-4.
    return {{"libx264", AV_CODEC_ID_H264}, {nullptr, AV_CODEC_ID_H264}, {nullptr, AV_CODEC_ID_MPEG4}};
}

std::vector<video_codec_choice> AviCodecs()
{
    return {{nullptr, AV_CODEC_ID_MJPEG}};
}

video_file::video_file(const std::string& path, const std::vector<video_codec_choice>& preferences, int width,
                       int height, int fps)
    : mState(std::make_unique<state>())
    , mPath(path)
{
    // A zero code means there is no FFmpeg error text to append.
    const auto fail = [&](const std::string& what, int code) {
        throw std::runtime_error(mPath + ": " + what + (code != 0 ? ": " + AvError(code) : std::string()));
    };
    av_log_set_level(AV_LOG_ERROR);

    const AVCodec* codec = nullptr;
    for (std::size_t i = 0; i < preferences.size() && codec == nullptr; ++i) {
        const video_codec_choice& c = preferences[i];
        codec = c.encoder != nullptr ? avcodec_find_encoder_by_name(c.encoder)
                                     : avcodec_find_encoder(static_cast<AVCodecID>(c.codec));
        // Reassigned on every pass, so it ends true only when the first choice was found.
        mPreferred = codec != nullptr && i == 0;
    }
    if (codec == nullptr)
        fail("no encoder for this file among the codecs FFmpeg offers", 0);
    mCodecName = codec->name;

    AVFormatContext* format = nullptr;
    // With no format or format name given, the container is guessed from the path.
    if (const int e = avformat_alloc_output_context2(&format, nullptr, nullptr, path.c_str()); e < 0 || format == nullptr)
        fail("cannot choose a container", e);
    // Ownership passes to the state at once, so any later throw still frees the context.
    mState->format.reset(format);

    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr)
        fail("out of memory", 0);
    mState->codec.reset(context);
    context->width = width;
    context->height = height;
    // A time base of 1/fps makes each pts one frame, and the GOP is two seconds of frames.
    context->time_base = AVRational{1, fps};
    context->framerate = AVRational{fps, 1};
    context->gop_size = fps * 2;
    context->thread_count = 1;
    const bool jpeg = codec->id == AV_CODEC_ID_MJPEG;
    // MJPEG takes the full-range 4:2:0 format, and the other encoders take ordinary 4:2:0.
    context->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    if (jpeg) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        // A fixed quantiser of 3, expressed in lambda units.
        context->global_quality = FF_QP2LAMBDA * 3;
    } else if (codec->id == AV_CODEC_ID_MPEG4) {
        // Bits per second. At 1920 × 1080 and 25 fps this is 6,480,000; the 64-bit cast keeps the
        // product from overflowing int.
        context->bit_rate = static_cast<std::int64_t>(width) * height * fps / 8;
    }
    if (std::string(codec->name) == "libx264") {
        av_opt_set(context->priv_data, "preset", "veryfast", 0);
        av_opt_set(context->priv_data, "crf", "21", 0);
    }
    // Must be set before avcodec_open2 so the encoder puts its headers in extradata for containers
    // that need them.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int e = avcodec_open2(context, codec, nullptr); e < 0)
        fail(std::string("cannot open encoder ") + codec->name, e);

    mState->stream = avformat_new_stream(format, nullptr);
    if (mState->stream == nullptr)
        fail("out of memory", 0);
    // The muxer may change this time base in avformat_write_header, which is why drain rescales
    // every packet.
    mState->stream->time_base = context->time_base;
    mState->stream->avg_frame_rate = context->framerate;
    if (const int e = avcodec_parameters_from_context(mState->stream->codecpar, context); e < 0)
        fail("cannot describe the stream", e);
    if ((format->oformat->flags & AVFMT_NOFILE) == 0) {
        if (const int e = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE); e < 0)
            fail("cannot open", e);
    }
    if (const int e = avformat_write_header(format, nullptr); e < 0)
        fail("cannot write the header", e);

    mState->frame.reset(av_frame_alloc());
    mState->packet.reset(av_packet_alloc());
    if (!mState->frame || !mState->packet)
        fail("out of memory", 0);
    AVFrame* f = mState->frame.get();
    // The frame is allocated once in the encoder's pixel format at the constructor's size and
    // refilled by every write.
    f->format = context->pix_fmt;
    f->width = width;
    f->height = height;
    if (const int e = av_frame_get_buffer(f, 0); e < 0)
        fail("out of memory", e);
    // Same size on both sides, so only the pixel format changes.
    mState->scaler.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, context->pix_fmt,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!mState->scaler)
        fail("cannot convert BGR frames for the encoder", 0);
}

video_file::~video_file() = default;

void video_file::write(const cv::Mat& bgr)
{
    AVFrame* f = mState->frame.get();
    // The encoder may still hold this buffer, so it is made writable before being overwritten.
    if (const int e = av_frame_make_writable(f); e < 0)
        throw std::runtime_error(mPath + ": " + AvError(e));
    // Expects an 8-bit three-channel image of the constructor's size; its row stride is passed
    // through.
    const std::uint8_t* source[1] = {bgr.data};
    const int stride[1] = {static_cast<int>(bgr.step[0])};
    sws_scale(mState->scaler.get(), source, stride, 0, bgr.rows, f->data, f->linesize);
    // pts rises by one per frame, matching the 1/fps time base.
    f->pts = mNext++;
    if (const int e = avcodec_send_frame(mState->codec.get(), f); e < 0)
        throw std::runtime_error(mPath + ": cannot encode frame " + std::to_string(f->pts) + ": " + AvError(e));
    drain();
}

void video_file::drain()
{
    AVPacket* p = mState->packet.get();
    for (;;) {
        const int e = avcodec_receive_packet(mState->codec.get(), p);
        // EAGAIN means the encoder wants more input, and EOF follows the flush; either ends this
        // round.
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
            return;
        if (e < 0)
            throw std::runtime_error(mPath + ": cannot encode: " + AvError(e));
        // Converts from the encoder's time base to the stream's before muxing.
        av_packet_rescale_ts(p, mState->codec->time_base, mState->stream->time_base);
        p->stream_index = mState->stream->index;
        const int w = av_interleaved_write_frame(mState->format.get(), p);
        av_packet_unref(p);
        if (w < 0)
            throw std::runtime_error(mPath + ": cannot write: " + AvError(w));
    }
}

void video_file::finish()
{
    if (mState->finished)
        return;
    // Set before the work, so a finish that throws is not tried again.
    mState->finished = true;
    // A null frame puts the encoder into draining mode, so the following drain empties it.
    if (const int e = avcodec_send_frame(mState->codec.get(), nullptr); e < 0)
        throw std::runtime_error(mPath + ": cannot finish encoding: " + AvError(e));
    drain();
    if (const int e = av_write_trailer(mState->format.get()); e < 0)
        throw std::runtime_error(mPath + ": cannot finish the file: " + AvError(e));
    if (const int e = avio_closep(&mState->format->pb); e < 0)
        throw std::runtime_error(mPath + ": cannot close: " + AvError(e));
}

} // namespace plenar_scenes
