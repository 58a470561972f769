// Writes the small clip the video experience and its tests play: 160 x 120
// pictures at 60 frames per second, 300 frames (5 s), MPEG-4 Visual video and
// two mono audio tracks (16-bit PCM, 8000 Hz: a 440 Hz and a 660 Hz tone) in
// a Matroska file. Every picture shows a colour ramp that shifts with its
// number and a white square that crosses the picture once, so a decoded
// frame tells where in the clip it is. The output is bit-exact: running the
// script again gives the same bytes.
//
// Built and run by make-test-clip.sh.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int WIDTH = 160, HEIGHT = 120, FPS = 60, FRAMES = 300;
// A block of 1024 samples lasts 128 ms at 8000 Hz, a little under eight pictures, so most pictures
// are written without any sound after them.
constexpr int SAMPLE_RATE = 8000, SAMPLES_PER_BLOCK = 1024;
constexpr double TONES[2] = {440.0, 660.0};

// With code 0 there is no library error to describe: text stays empty and the colon before it is
// left out.
[[noreturn]] void Die(const std::string& what, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code) av_strerror(code, text, sizeof text);
    std::fprintf(stderr, "make-test-clip: %s%s%s\n", what.c_str(), code ? ": " : "", text);
    std::exit(1);
}

// FFmpeg calls report failure as a negative number; zero and positive results both count as
// success.
void Check(int rc, const char* what) {
    if (rc < 0) Die(what, rc);
}

// The codec context is freed by main itself, while the stream belongs to the output context and
// goes with it.
struct Track {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
};

Track AddTrack(AVFormatContext* out, AVCodecID id, void (*setup)(AVCodecContext*)) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) Die(std::string("no encoder for ") + avcodec_get_name(id));
    Track t;
    t.codec = avcodec_alloc_context3(codec);
    setup(t.codec);
    t.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // Matroska keeps codec headers once, in the file header, instead of in the packets. Like the
    // other flags, this must be set before avcodec_open2, which acts on it.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) t.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(t.codec, codec, nullptr), "cannot open an encoder");
    t.stream = avformat_new_stream(out, nullptr);
    t.stream->time_base = t.codec->time_base;
    // Copied after the encoder is opened, because opening fills in the header data the stream
    // description has to carry.
    Check(avcodec_parameters_from_context(t.stream->codecpar, t.codec), "cannot describe a stream");
    return t;
}

// Sends one frame and writes the packets that are ready, which may be none. A null frame tells the
// encoder that the input has ended, so the loop then empties it.
void Drain(AVFormatContext* out, Track& t, AVFrame* frame) {
    Check(avcodec_send_frame(t.codec, frame), "cannot encode");
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(t.codec, packet) == 0) {
        // The muxer may replace the stream's time base when the header is written. With Matroska's
        // milliseconds, picture 60 goes from 60 (in 1/60 s) to 1000.
        av_packet_rescale_ts(packet, t.codec->time_base, t.stream->time_base);
        packet->stream_index = t.stream->index;
        Check(av_interleaved_write_frame(out, packet), "cannot write a packet");
    }
    av_packet_free(&packet);
}

void Picture(AVFrame* f, int n) {
    // The square travels 136 pixels in 299 steps: x0 is 0 for picture 0, 68 for picture 150 and
    // 136 for picture 299, where its right edge meets the picture's.
    const int square = 24, x0 = n * (WIDTH - square) / (FRAMES - 1), y0 = (HEIGHT - square) / 2;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const bool inSquare = x >= x0 && x < x0 + square && y >= y0 && y < y0 + square;
            // The ramp stays within 16 to 175, so the square at 235, white in limited-range video,
            // stands out everywhere. Rows are linesize bytes apart, which may be more than the
            // width.
            f->data[0][y * f->linesize[0] + x] = inSquare ? 235 : static_cast<uint8_t>(16 + (x + n) % 160);
        }
    // The colour planes have half the size in both directions, so x and y are doubled to compare
    // them with the square's position.
    for (int y = 0; y < HEIGHT / 2; ++y)
        for (int x = 0; x < WIDTH / 2; ++x) {
            // No colour in the square, so that it decodes white.
            const bool inSquare = x * 2 >= x0 && x * 2 < x0 + square && y * 2 >= y0 && y * 2 < y0 + square;
            f->data[1][y * f->linesize[1] + x] = inSquare ? 128 : static_cast<uint8_t>(64 + (y * 2 + n) % 128);
            f->data[2][y * f->linesize[2] + x] = inSquare ? 128 : static_cast<uint8_t>(192 - (x * 2 + n) % 128);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-test-clip OUTPUT.mkv\n");
        return 2;
    }
    AVFormatContext* out = nullptr;
    Check(avformat_alloc_output_context2(&out, nullptr, "matroska", argv[1]), "cannot make the file");
    // Keeps varying data such as library versions and random identifiers out of the file; it has
    // to be set before the header is written.
    out->flags |= AVFMT_FLAG_BITEXACT;

    Track video = AddTrack(out, AV_CODEC_ID_MPEG4, [](AVCodecContext* c) {
        c->width = WIDTH;
        c->height = HEIGHT;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = {1, FPS};
        c->framerate = {FPS, 1};
        c->gop_size = 30;
        c->max_b_frames = 0;
        c->bit_rate = 100000;
    });
    Track audio[2];
    for (auto& a : audio)
        a = AddTrack(out, AV_CODEC_ID_PCM_S16LE, [](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = SAMPLE_RATE;
            c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
            c->time_base = {1, SAMPLE_RATE};
        });
    video.stream->avg_frame_rate = {FPS, 1};

    Check(avio_open(&out->pb, argv[1], AVIO_FLAG_WRITE), "cannot open the output");
    // The header describes the streams, so both kinds of track must have been added and the output
    // opened by now.
    Check(avformat_write_header(out, nullptr), "cannot write the header");

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = WIDTH;
    picture->height = HEIGHT;
    Check(av_frame_get_buffer(picture, 0), "no memory for a picture");
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = SAMPLE_RATE;
    av_channel_layout_copy(&sound->ch_layout, &audio[0].codec->ch_layout);
    sound->nb_samples = SAMPLES_PER_BLOCK;
    Check(av_frame_get_buffer(sound, 0), "no memory for sound");

    const int64_t totalSamples = int64_t(SAMPLE_RATE) * FRAMES / FPS;
    int64_t samplesDone = 0;
    for (int n = 0; n < FRAMES; ++n) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is drawn over.
        Check(av_frame_make_writable(picture), "picture");
        Picture(picture, n);
        picture->pts = n;
        Drain(out, video, picture);
        // Sound up to the end of this picture's time.
        const int64_t until = std::min<int64_t>(totalSamples, int64_t(SAMPLE_RATE) * (n + 1) / FPS);
        // Full blocks only, until the last picture lets the rest through. There 38912 of 40000
        // samples are done, so it writes a block of 1024 and then one of 64.
        while (samplesDone + SAMPLES_PER_BLOCK <= until || (n == FRAMES - 1 && samplesDone < until)) {
            const int count = static_cast<int>(std::min<int64_t>(SAMPLES_PER_BLOCK, until - samplesDone));
            for (int k = 0; k < 2; ++k) {
                Check(av_frame_make_writable(sound), "sound");
                sound->nb_samples = count;
                auto* s = reinterpret_cast<int16_t*>(sound->data[0]);
                for (int i = 0; i < count; ++i)
                    s[i] = static_cast<int16_t>(
                        8000 * std::sin(2 * M_PI * TONES[k] * double(samplesDone + i) / SAMPLE_RATE));
                sound->pts = samplesDone;
                Drain(out, audio[k], sound);
            }
            // Advanced only after both tracks have their block, so that the two tones cover the
            // same stretch of time.
            samplesDone += count;
        }
    }
    // Packets still held by the encoders must be written before the trailer closes the file.
    Drain(out, video, nullptr);
    for (auto& a : audio) Drain(out, a, nullptr);
    Check(av_write_trailer(out), "cannot finish the file");
    avio_closep(&out->pb);
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video.codec);
    for (auto& a : audio) avcodec_free_context(&a.codec);
    avformat_free_context(out);
    return 0;
}
