/*
 * Turns RGBA pixels into PNG files and PNG files back into RGBA pixels. Writing reports a failure
 * as a returned message, while reading throws LoadError. ReadPng loads the whole file into memory
 * and lets libpng parse the header before the pixels are decoded. A decoder built on ReadPng is
 * handed to the texture code while the program's statics are set up, so no call from elsewhere is
 * needed to connect the two.
 */
#include "zelto/gl/PngImage.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "zelto/DataFile.h"
#include "zelto/render/Texture.h"

namespace zelto::gl {

namespace {
constexpr uint64_t kPngFileBytes = 256ull << 20;

// Closes the file on every return from WritePng; a null handle, left by a failed open, is skipped.
struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};
// Texture assets' pictures: rows from the bottom, as textures keep them.
void DecodeForTexture(const std::filesystem::path& file, int maxSide, int& width, int& height,
                      std::vector<ColorBytes>& pixels) {
    const RgbaImage image = ReadPng(file, maxSide);
    width = image.width;
    height = image.height;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Output row y comes from image row height - 1 - y: with 3 rows, y = 0 reads row 2 and y =
        // 2 reads row 0.
        const uint8_t* row = image.pixels.data() + size_t(height - 1 - y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
}

// The value itself is not used; its initializer is there to register the decoder.
[[maybe_unused]] const bool kDecoderSet = SetImageDecoder(&DecodeForTexture);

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
    // libpng reports an error by jumping back here, so this must be set before the first call that
    // can fail that way.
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
    // Stdio buffers the data, so a full disk may show up only at the flush, and the closer drops
    // the result of fclose.
    if (std::fflush(out.f) != 0) return file.string() + ": cannot write the image: " + std::strerror(errno);
    return {};
}

RgbaImage ReadPng(const std::filesystem::path& file, int maxSide) {
    const std::string bytes = ReadDataFile(file, "the image", kPngFileBytes);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw LoadError(file.string() + ": cannot read the image: " + image.message);
    if (image.width < 1 || image.height < 1 || image.width > png_uint_32(maxSide) ||
        image.height > png_uint_32(maxSide)) {
        // A begun read holds memory inside `image`, so it is freed before the throw.
        png_image_free(&image);
        throw LoadError(file.string() + ": cannot read the image: " + std::to_string(image.width) + " x " +
                        std::to_string(image.height) + " pixels is past " + std::to_string(maxSide) + " a side");
    }
    // Chosen between the two read calls, so libpng converts grey, palette or 16-bit files to 8-bit
    // RGBA. PNG_IMAGE_SIZE then counts 4 bytes a pixel: 100 x 50 takes 20000.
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
