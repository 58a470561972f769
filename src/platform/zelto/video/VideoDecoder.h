#pragma once
// Decodes a video file with FFmpeg's libraries: the clip's facts, read from
// the file when it is opened, and its pictures one after another, converted
// to RGBA into a texture. Nothing here throws: a failure is a message (the
// library's own text), and a decoder that failed holds nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zelto {

class PixelTexture;

// What a clip is, as its file says.
struct VideoClipFacts {
    std::string name;  // the file name without its folder and extension
    std::string path;  // as opened
    int audioTracks = 0;
    int64_t frames = 0;     // pictures in the video stream, counted when opened
    double frameRate = 0;   // pictures per second
    int width = 0, height = 0;
    double length = 0;  // seconds: frames / frameRate
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a file and reads its facts; false with error() set when it cannot.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool isOpen() const;
    const VideoClipFacts& facts() const { return mFacts; }
    const std::string& error() const { return mError; }

    // Decodes the next picture; when `into` is given it is converted into
    // that texture (resized to the clip's size; rows from the bottom).
    // False at the end of the stream (error() empty) or on a failure.
    bool DecodeNext(PixelTexture* into);
    // Index of the picture DecodeNext gave last (-1 before the first).
    int64_t decodedIndex() const { return mDecoded; }
    // Back to before the first picture.
    bool Rewind();

private:
    struct State;
    bool Fail(const std::string& what, int code);
    bool Convert(PixelTexture& into);
    std::unique_ptr<State> mState;
    VideoClipFacts mFacts;
    std::string mError;
    int64_t mDecoded = -1;
};

// The library's text for one of its error codes.
std::string VideoErrorText(int code);

}  // namespace zelto
