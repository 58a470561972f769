/*
 * Opens a V4L2 camera through FFmpeg and delivers its pictures one at a time as packed grey bytes.
 * Open gathers the demuxer, decoder, packet and frame in one State; ReadNext then alternates
 * between asking the decoder for a picture and feeding it packets. A failure goes through Fail,
 * which keeps a message and drops the State, so reading again needs a new Open. An interrupted
 * read returns false without a message and leaves the State in place.
 */
#include "trekora/live/CameraReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <mutex>

#include "zelto/video/VideoDecoder.h"

namespace trekora {

struct CameraReader::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scale = nullptr;
    int stream = -1;
    // The FFmpeg free functions accept null, so a State that Open left half built is released here
    // too.
    ~State() {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

CameraReader::CameraReader() = default;
CameraReader::~CameraReader() { Close(); }

void CameraReader::Close() { mState.reset(); }

bool CameraReader::Fail(const std::string& what, int code) {
    // Only a negative code is an FFmpeg error; with 0 or a stream number the message stands alone.
    mError = mDevice + ": " + what + (code < 0 ? ": " + zelto::VideoErrorText(code) : std::string());
    // References into the State are dead after this, so callers return at once.
    mState.reset();
    return false;
}

// FFmpeg calls this from blocking operations; 1 asks it to give up. The flag is atomic because
// Interrupt runs on another thread.
int CameraReader::InterruptCallback(void* self) {
    return static_cast<CameraReader*>(self)->mInterrupted.load() ? 1 : 0;
}

bool CameraReader::Open(const std::string& device) {
    Close();
    mDevice = device;
    mError.clear();
    mInterrupted = false;
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const AVInputFormat* input = av_find_input_format("video4linux2");
    if (!input) return Fail("cannot open the camera: this FFmpeg has no video4linux2 input", 0);
    auto s = std::make_unique<State>();
    s->format = avformat_alloc_context();
    if (!s->format) return Fail("out of memory", 0);
    // The context keeps this pointer, so the reader must stay at one address while it is open; its
    // deleted copying sees to that.
    s->format->interrupt_callback = {&CameraReader::InterruptCallback, this};
    // The device's own path, never a URL or an option: only a camera opens.
    int rc = avformat_open_input(&s->format, device.c_str(), input, nullptr);
    if (rc < 0) {
        s->format = nullptr;  // freed by the failed open
        return Fail("cannot open the camera", rc);
    }
    // From here Fail frees what has been built; until now the local pointer did.
    mState = std::move(s);
    State& st = *mState;
    if ((rc = avformat_find_stream_info(st.format, nullptr)) < 0) return Fail("cannot read the camera's stream", rc);
    const AVCodec* codec = nullptr;
    st.stream = av_find_best_stream(st.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (st.stream < 0 || !codec) return Fail("the device gives no pictures", st.stream);
    st.codec = avcodec_alloc_context3(codec);
    if (!st.codec) return Fail("out of memory", 0);
    AVStream* video = st.format->streams[st.stream];
    if ((rc = avcodec_parameters_to_context(st.codec, video->codecpar)) < 0) return Fail("bad camera parameters", rc);
    st.codec->thread_count = 1;
    if ((rc = avcodec_open2(st.codec, codec, nullptr)) < 0) return Fail("cannot open the camera's decoder", rc);
    if (st.codec->width <= 0 || st.codec->height <= 0 || st.codec->width > 8192 || st.codec->height > 8192)
        return Fail("the camera's picture size is not usable", 0);
    st.packet = av_packet_alloc();
    st.frame = av_frame_alloc();
    if (!st.packet || !st.frame) return Fail("out of memory", 0);
    mWidth = st.codec->width;
    mHeight = st.codec->height;
    const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    mFrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    return true;
}

bool CameraReader::ReadNext(std::vector<uint8_t>& gray) {
    if (!mState) return false;
    State& st = *mState;
    for (;;) {
        // Asked before reading, since the decoder may still hold a picture from earlier packets;
        // EAGAIN means it needs another one.
        int rc = avcodec_receive_frame(st.codec, st.frame);
        if (rc == 0) {
            // The context is reused while the frame's size and format stay the same. Output is
            // scaled to the size found at opening, so the buffer size holds even if the camera's
            // changes.
            st.scale = sws_getCachedContext(st.scale, st.frame->width, st.frame->height,
                                            AVPixelFormat(st.frame->format), mWidth, mHeight, AV_PIX_FMT_GRAY8,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!st.scale) return Fail("cannot convert the camera's pictures", 0);
            gray.resize(size_t(mWidth) * size_t(mHeight));
            uint8_t* planes[4] = {gray.data(), nullptr, nullptr, nullptr};
            int strides[4] = {mWidth, 0, 0, 0};
            sws_scale(st.scale, st.frame->data, st.frame->linesize, 0, st.frame->height, planes, strides);
            av_frame_unref(st.frame);
            return true;
        }
        if (rc != AVERROR(EAGAIN)) return Fail("the camera stopped", rc);
        rc = av_read_frame(st.format, st.packet);
        if (rc < 0) return mInterrupted ? false : Fail("the camera stopped", rc);
        if (st.packet->stream_index == st.stream) rc = avcodec_send_packet(st.codec, st.packet);
        // Released before the error check, so a failed send does not leak the packet.
        av_packet_unref(st.packet);
        if (rc < 0) return Fail("the camera's picture could not be decoded", rc);
    }
}

}  // namespace trekora
