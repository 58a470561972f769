/*
 * Opens a clip, counts its pictures by reading the whole file once, rewinds, and then gives the
 * pictures one after another as upright RGBA. The FFmpeg objects live together in one State, so a
 * non-null mState means open, and dropping it frees them all. Failures while opening or decoding
 * go through Fail, which keeps the message and closes; a false result with an empty error text
 * therefore means the stream ended. Decoding only moves forward, and Rewind is the way back.
 */
#include "zelto/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "zelto/Log.h"
#include "zelto/render/Texture.h"

namespace zelto {

namespace {

// The library's own messages go to the engine's log instead of stderr: its
// errors as warnings (the error event carries the failure itself), the rest
// dropped, as they are the library's chatter.
void ForwardLibraryLog(void* context, int level, const char* format, va_list args) {
    // FFmpeg's levels grow as messages get less severe, so this keeps errors and anything worse.
    if (level > AV_LOG_ERROR) return;
    char line[1024];
    // Set to 1 for each message, so that every forwarded line starts with the library's context
    // prefix.
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, sizeof line, &prefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!text.empty()) Log::Warning("video decoder: " + std::string(text));
}

void RouteLibraryLog() {
    // The log callback is shared by the whole process, so one registration serves every decoder,
    // also when several are made on different threads.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ForwardLibraryLog); });
}

}  // namespace

std::string VideoErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A negative result means the library has no text for the code, so the number itself is shown,
    // such as "error -12345".
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

struct VideoDecoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    // Packet and frame are reused for the whole clip; each read or received reference is released
    // before the next.
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false;  // the file is read to its end; the decoder gives what it holds
    std::vector<uint8_t> rgba;  // one converted picture, top row first

    // Each of these calls accepts null, so a State that Open filled only partly can be destroyed
    // too.
    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder() { RouteLibraryLog(); }
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const { return mState != nullptr; }

// Facts and error text stay, so a caller can still read the message and the clip's path after a
// failure has closed the decoder.
void VideoDecoder::Close() {
    mState.reset();
    mDecoded = -1;
}

// A code of 0 means the failure is not the library's, and the message stands alone. The result is
// false so that callers can return it directly.
bool VideoDecoder::Fail(const std::string& what, int code) {
    mError = code ? what + ": " + VideoErrorText(code) : what;
    Close();
    return false;
}

bool VideoDecoder::Open(const std::filesystem::path& file) {
    Close();
    mError.clear();
    mFacts = {};
    auto s = std::make_unique<State>();
    int rc = avformat_open_input(&s->format, file.c_str(), nullptr, nullptr);
    // When opening fails, the library frees the context and nulls the pointer, so the local State
    // has nothing left to release.
    if (rc < 0) return Fail("cannot open the video", rc);
    // From here on Fail releases whatever has been allocated, because Close drops mState.
    mState = std::move(s);
    State& st = *mState;
    if ((rc = avformat_find_stream_info(st.format, nullptr)) < 0) return Fail("cannot read the video's streams", rc);
    const AVCodec* codec = nullptr;
    st.stream = av_find_best_stream(st.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (st.stream < 0) return Fail("the file has no video stream", st.stream);
    AVStream* video = st.format->streams[st.stream];
    st.codec = avcodec_alloc_context3(codec);
    if (!st.codec) return Fail("out of memory", 0);
    if ((rc = avcodec_parameters_to_context(st.codec, video->codecpar)) < 0) return Fail("bad video parameters", rc);
    st.codec->thread_count = 1;  // one core: the per-frame cost stays where it is measured
    if ((rc = avcodec_open2(st.codec, codec, nullptr)) < 0) return Fail("cannot open the video decoder", rc);
    // Convert relies on these bounds: sizes are positive, and a row of at most 8192 x 4 = 32768
    // bytes fits its int stride.
    if (st.codec->width <= 0 || st.codec->height <= 0 || st.codec->width > 8192 || st.codec->height > 8192)
        return Fail("the video's picture size " + std::to_string(st.codec->width) + " x " +
                        std::to_string(st.codec->height) + " is not usable",
                    0);
    st.packet = av_packet_alloc();
    st.frame = av_frame_alloc();
    if (!st.packet || !st.frame) return Fail("out of memory", 0);

    mFacts.path = file.string();
    mFacts.name = file.stem().string();
    mFacts.width = st.codec->width;
    mFacts.height = st.codec->height;
    for (unsigned i = 0; i < st.format->nb_streams; ++i)
        if (st.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++mFacts.audioTracks;
    // The average rate is preferred; the stream's base rate stands in when the average is unknown.
    // A rate of 30000/1001 becomes about 29.97.
    AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return Fail("the video has no frame rate", 0);
    mFacts.frameRate = av_q2d(rate);
    // Containers do not all store the count: count the pictures' packets.
    int64_t frames = 0;
    while ((rc = av_read_frame(st.format, st.packet)) >= 0) {
        if (st.packet->stream_index == st.stream) ++frames;
        av_packet_unref(st.packet);
    }
    // The loop ends on any negative result, but only the end of the file means that the count is
    // complete.
    if (rc != AVERROR_EOF) return Fail("cannot read the video", rc);
    if (frames == 0) return Fail("the video stream has no pictures", 0);
    mFacts.frames = frames;
    // For example, 300 pictures at 30 per second give 10 seconds.
    mFacts.length = double(frames) / mFacts.frameRate;
    // Counting left the file at its end, so decoding could not begin without this.
    if (!Rewind()) return false;
    return true;
}

bool VideoDecoder::Rewind() {
    if (!mState) return false;
    State& st = *mState;
    // The target is in the stream's own time base. A stream need not start at 0, so its start time
    // is used when it is known.
    int rc = av_seek_frame(st.format, st.stream, st.format->streams[st.stream]->start_time == AV_NOPTS_VALUE
                                                     ? 0
                                                     : st.format->streams[st.stream]->start_time,
                           AVSEEK_FLAG_BACKWARD);
    // Second try without naming a stream: any position at or before time 0 will do.
    if (rc < 0) rc = avformat_seek_file(st.format, -1, INT64_MIN, 0, 0, 0);
    if (rc < 0) return Fail("cannot go back to the start of the video", rc);
    // The codec may still hold pictures from before the seek, and once drained it takes no more
    // packets until it is flushed.
    avcodec_flush_buffers(st.codec);
    st.draining = false;
    mDecoded = -1;
    return true;
}

bool VideoDecoder::DecodeNext(PixelTexture* into) {
    if (!mState) return false;
    State& st = *mState;
    for (;;) {
        int rc = avcodec_receive_frame(st.codec, st.frame);
        if (rc == 0) {
            // Passed-over pictures count too, so the index stays the picture's position in the
            // stream.
            ++mDecoded;
            bool ok = !into || Convert(*into);
            av_frame_unref(st.frame);
            return ok;
        }
        // The drained decoder has given its last picture. The error text is still empty, which
        // marks this as the end and not a failure.
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) return Fail("cannot decode the video", rc);
        if (st.draining) return false;
        // The decoder wants more: feed it the next packet of the video stream.
        rc = av_read_frame(st.format, st.packet);
        if (rc == AVERROR_EOF) {
            st.draining = true;
            // A null packet tells the decoder that no more input comes, so the next rounds receive
            // the pictures it had held back for reordering.
            avcodec_send_packet(st.codec, nullptr);
            continue;
        }
        if (rc < 0) return Fail("cannot read the video", rc);
        // Packets of other streams, such as audio tracks, are dropped.
        if (st.packet->stream_index != st.stream) {
            av_packet_unref(st.packet);
            continue;
        }
        rc = avcodec_send_packet(st.codec, st.packet);
        // Released before the result is checked, so no way out of the loop keeps the packet's
        // data.
        av_packet_unref(st.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN)) return Fail("cannot decode the video", rc);
    }
}

bool VideoDecoder::Convert(PixelTexture& into) {
    State& st = *mState;
    const int w = mFacts.width, h = mFacts.height;
    // The texture size and the row stride come from the facts read at opening, so a picture of
    // another size cannot be written with them.
    if (st.frame->width != w || st.frame->height != h)
        return Fail("a picture of the video changed size to " + std::to_string(st.frame->width) + " x " +
                        std::to_string(st.frame->height),
                    0);
    // The scaler is kept while the parameters stay the same and rebuilt when the frame's pixel
    // format changes. Source and target sizes are equal, so point sampling is enough.
    st.scaler = sws_getCachedContext(st.scaler, w, h, static_cast<AVPixelFormat>(st.frame->format), w, h,
                                     AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!st.scaler) return Fail("cannot convert the video's pictures", 0);
    if (into.width() != w || into.height() != h) into.ResizeAndClear(w, h);
    // Textures keep rows from the bottom: write the picture upside down.
    static_assert(sizeof(ColorBytes) == 4, "RGBA bytes, packed");
    uint8_t* base = reinterpret_cast<uint8_t*>(into.pixelData());
    // Starts at the last row and steps back. For a 4 x 3 picture the rows go to byte offsets 32,
    // 16 and 0, with a stride of -16.
    uint8_t* dst[4] = {base + size_t(h - 1) * size_t(w) * 4, nullptr, nullptr, nullptr};
    int stride[4] = {-w * 4, 0, 0, 0};
    sws_scale(st.scaler, st.frame->data, st.frame->linesize, 0, h, dst, stride);
    into.Apply();
    return true;
}

}  // namespace zelto
