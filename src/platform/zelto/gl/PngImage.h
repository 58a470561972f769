#pragma once
// RGBA images as PNG files (libpng): written by screenshots and frame dumps,
// read back by the image tests. Reading goes through the data-file reader.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelto::gl {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows from the top, 4 bytes a pixel
};

// Writes the image; returns "" or why it could not.
std::string WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba);
inline std::string WritePng(const std::filesystem::path& file, const RgbaImage& image) {
    return WritePng(file, image.width, image.height, image.pixels.data());
}
// Reads a PNG file as RGBA; throws LoadError naming the file, also when a side
// is past `maxSide` (checked from the header, before any pixels are made room for).
RgbaImage ReadPng(const std::filesystem::path& file, int maxSide = 16384);

}  // namespace zelto::gl
