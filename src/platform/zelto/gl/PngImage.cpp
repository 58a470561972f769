#include "zelto/gl/PngImage.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "zelto/DataFile.h"

namespace zelto::gl {

namespace {
constexpr uint64_t kPngFileBytes = 256ull << 20;

struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};
}  // namespace

std::string WritePng(const std::filesystem::path& file, int width, int height, const uint8_t* rgba) {
    FileCloser out{std::fopen(file.c_str(), "wb")};
    if (!out.f) return file.string() + ": cannot write the image: " + std::strerror(errno);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return file.string() + ": cannot write the image: out of memory";
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return file.string() + ": cannot write the image";
    }
    png_init_io(png, out.f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast compression: frame dumps write many images.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(out.f) != 0) return file.string() + ": cannot write the image: " + std::strerror(errno);
    return {};
}

RgbaImage ReadPng(const std::filesystem::path& file) {
    const std::string bytes = ReadDataFile(file, "the image", kPngFileBytes);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw LoadError(file.string() + ": cannot read the image: " + image.message);
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw LoadError(file.string() + ": cannot read the image: " + why);
    }
    return out;
}

}  // namespace zelto::gl
