#include "pictures/picture_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <png.h>

#include "pictures/area_average.h"
#include "pictures/colour_blend.h"
#include "pictures/picture_bytes.h"
#include "pictures/picture_memory.h"

namespace moyuan {

namespace {

// --- Little-endian fields ---------------------------------------------------------------

std::int64_t signed32(std::uint32_t v) {
    return v <= 0x7FFFFFFFu ? static_cast<std::int64_t>(v)
                            : static_cast<std::int64_t>(v) - (std::int64_t{1} << 32);
}

// Width and height a control can hold: both positive, neither side above the largest side,
// and no more pixels than the largest picture. Every size check is done in 64 bits, so a
// 32-bit build cannot wrap around.
bool acceptableSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
           kMaxPicturePixels;
}

// The decoded picture's pixels, zeroed; nothing when the memory cannot be had, which the
// caller reports as a picture that cannot be decoded.
std::optional<Image> blankImage(int width, int height) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    auto rgba = tryAllocatePicture(bytes);
    if (!rgba) return std::nullopt;
    return Image{width, height, std::move(*rgba)};
}

// --- BMP --------------------------------------------------------------------------------

constexpr std::size_t kFileHeaderSize = kBmpFileHeaderSize;
constexpr std::uint32_t kInfoHeaderSize = kBmpInfoHeaderSize;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Where the pixel rows of a BMP lie, once its headers have been checked against its size.
struct BmpRows {
    int width;
    int height;
    bool topDown;
    std::size_t pixelBytes; // 3 or 4
    bool useAlpha;          // the fourth byte is alpha
    const std::uint8_t* pixels;
    std::size_t stride;

    // Row y counted from the top.
    const std::uint8_t* row(int y) const {
        return pixels + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
    }
};

std::optional<BmpRows> readBmpRows(std::span<const std::uint8_t> bytes) {
    // The file header and the info header's own size field.
    if (bytes.size() < kFileHeaderSize + 4) return std::nullopt;
    const std::uint8_t* file = bytes.data();
    const std::uint64_t pixelOffset = readLe32(file + 10);
    const std::uint8_t* info = file + kFileHeaderSize;
    const std::uint64_t infoSize = readLe32(info);

    // The 12-byte core header of old OS/2 pictures is not read; anything from the 40-byte
    // header up (the 52, 56, 108 and 124-byte versions) starts with the same fields.
    if (infoSize < kInfoHeaderSize) return std::nullopt;
    if (kFileHeaderSize + infoSize > bytes.size()) return std::nullopt;

    const std::int64_t width = signed32(readLe32(info + 4));
    const std::int64_t signedHeight = signed32(readLe32(info + 8));
    const std::uint32_t planes = readLe16(info + 12);
    const std::uint32_t bitsPerPixel = readLe16(info + 14);
    const std::uint32_t compression = readLe32(info + 16);

    if (planes != 1) return std::nullopt;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;

    // A negative height stores the rows top-down; the magnitude of the smallest 32-bit value
    // still fits the 64-bit height.
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -signedHeight : signedHeight;
    if (!acceptableSize(width, height)) return std::nullopt;

    // With BI_BITFIELDS the three colour masks follow the 40-byte header (they are part of
    // the larger headers); only the usual 8-8-8 layout is read. An alpha mask is present in
    // headers of 56 bytes and up; it is used when it names the fourth byte.
    std::uint64_t headersEnd = kFileHeaderSize + infoSize;
    bool useAlpha = false;
    if (compression == kBiBitfields) {
        if (bitsPerPixel != 32) return std::nullopt;
        const std::uint64_t masksEnd = kFileHeaderSize + kInfoHeaderSize + 12;
        if (masksEnd > bytes.size()) return std::nullopt;
        if (readLe32(info + 40) != 0x00FF0000u || readLe32(info + 44) != 0x0000FF00u ||
            readLe32(info + 48) != 0x000000FFu)
            return std::nullopt;
        if (infoSize >= 56) {
            const std::uint32_t alphaMask = readLe32(info + 52);
            if (alphaMask != 0 && alphaMask != 0xFF000000u) return std::nullopt;
            useAlpha = alphaMask == 0xFF000000u;
        }
        if (headersEnd < masksEnd) headersEnd = masksEnd;
    } else if (compression != kBiRgb) {
        return std::nullopt;
    }

    // The pixel rows lie behind the headers, and all of them lie inside the file.
    const std::uint64_t stride = ((bitsPerPixel * static_cast<std::uint64_t>(width) + 31) / 32) * 4;
    const std::uint64_t rowsSize = stride * static_cast<std::uint64_t>(height);
    if (pixelOffset < headersEnd || pixelOffset > bytes.size()) return std::nullopt;
    if (rowsSize > bytes.size() - pixelOffset) return std::nullopt;

    return BmpRows{static_cast<int>(width), static_cast<int>(height), topDown, bitsPerPixel / 8,
                   useAlpha, file + pixelOffset, static_cast<std::size_t>(stride)};
}

// One row of a BMP as red, green, blue, alpha.
void bmpRowToRgba(const BmpRows& bmp, int y, std::uint8_t* dst) {
    const std::uint8_t* src = bmp.row(y);
    for (int x = 0; x < bmp.width; ++x, src += bmp.pixelBytes, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = bmp.useAlpha ? src[3] : 0xFF;
    }
}

// Every size is known to be backed by bytes of the file once the rows are found: only then
// is memory taken, and a picture too big for it is no picture.
std::optional<Image> bmpImage(const BmpRows& bmp) {
    std::optional<Image> image = blankImage(bmp.width, bmp.height);
    if (!image) return std::nullopt;
    for (int y = 0; y < bmp.height; ++y)
        bmpRowToRgba(bmp, y, image->rgba.data() + static_cast<std::size_t>(y) * bmp.width * 4);
    return image;
}

std::optional<Image> decodeBmp(std::span<const std::uint8_t> bytes) {
    const std::optional<BmpRows> bmp = readBmpRows(bytes);
    if (!bmp) return std::nullopt;
    return bmpImage(*bmp);
}

// --- PNG --------------------------------------------------------------------------------

constexpr std::size_t kPngSignatureSize = 8;

// Deflate cannot expand its input more than 1032-fold (a 258-byte match in two bits), so a
// file of N bytes holds at most about 1032 x N bytes of image data. A header that claims
// more pixels than the file could possibly carry is refused before the picture is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Ancillary chunks (text, colour profiles) are never needed; they may not make libpng keep
// more than these.
constexpr png_uint_32 kPngChunkCacheMax = 64;
constexpr png_alloc_size_t kPngChunkMallocMax = 1u << 20;

// The file being read: every read is checked against its end.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, std::size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position) png_error(png, "read past the end");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

// libpng reports errors here; control goes straight back to the setjmp of the reading
// function, and nothing is printed.
[[noreturn]] void failSilently(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// No single allocation of libpng's may exceed this. Its largest real needs are a few rows of
// the widest picture (65535 x 8 bytes each); a chunk whose length field lies (a 2 GB text
// chunk in a 100-byte file) would otherwise be allocated in full before the reads behind it
// fail, as libpng's own chunk size limit only warns. A refused chunk buffer makes libpng skip
// the chunk, and skipping past the end of the file fails the decode.
constexpr png_alloc_size_t kPngAllocationMax = 8u << 20;

png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
    return size <= kPngAllocationMax ? std::malloc(size) : nullptr;
}

void boundedFree(png_structp, png_voidp memory) {
    std::free(memory);
}

// Owns libpng's reading state for one decode.
class PngReadState {
public:
    PngReadState()
        : png_(png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, failSilently,
                                        ignoreWarning, nullptr, boundedMalloc, boundedFree)) {
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngReadState() {
        if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    }
    PngReadState(const PngReadState&) = delete;
    PngReadState& operator=(const PngReadState&) = delete;

    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// What the header says, after the transformations to 8-bit RGBA are set up.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    std::size_t rowBytes;
};

// The two functions that call setjmp hold only trivially destructible values, and the
// frames libpng jumps across (its own and readFromMemory) hold nothing with a destructor:
// a png_error never skips a C++ destructor. Everything owned lives in decodePng, which
// calls them.
#ifdef _MSC_VER
#pragma warning(disable : 4611) // setjmp and C++ destruction: nothing here is destroyed
#endif

// Reads the chunks up to the image data, checks the size and sets up 8-bit RGBA rows.
bool readPngHeader(png_structp png, png_infop info, PngSource* source, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_cache_max(png, kPngChunkCacheMax);
    png_set_chunk_malloc_max(png, kPngChunkMallocMax);
    png_set_read_fn(png, source, readFromMemory);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzzer's mutations would nearly all die at a checksum: there, they are not checked.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!acceptableSize(width, height)) return false;

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const std::uint64_t channels = png_get_channels(png, info);
    const std::uint64_t storedBytes =
        static_cast<std::uint64_t>(width) * height * channels * static_cast<std::uint64_t>(bitDepth) / 8;
    if (storedBytes / kMaxInflateRatio > source->size) return false;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4) return false;
    header->width = width;
    header->height = height;
    header->rowBytes = png_get_rowbytes(png, info);
    return header->rowBytes == static_cast<std::size_t>(width) * 4;
}

// Reads every row (all seven passes of an interlaced picture) and the chunks behind them.
bool readPngRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

std::optional<Image> decodePng(std::span<const std::uint8_t> bytes) {
    PngReadState state;
    if (!state.valid()) return std::nullopt;
    PngSource source{bytes.data(), bytes.size(), 0};
    PngHeader header{};
    if (!readPngHeader(state.png(), state.info(), &source, &header)) return std::nullopt;

    std::optional<Image> image =
        blankImage(static_cast<int>(header.width), static_cast<int>(header.height));
    if (!image) return std::nullopt;
    std::vector<png_bytep> rows(header.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image->rgba.data() + y * header.rowBytes;
    if (!readPngRows(state.png(), state.info(), rows.data())) return std::nullopt;
    return image;
}

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignatureSize &&
           png_sig_cmp(bytes.data(), 0, kPngSignatureSize) == 0;
}

bool isBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

void blendPixels(std::uint8_t* rgba, std::size_t pixels, std::uint8_t bgRed, std::uint8_t bgGreen,
                 std::uint8_t bgBlue) {
    for (std::uint8_t* p = rgba; p < rgba + pixels * 4; p += 4) {
        const std::uint32_t alpha = p[3];
        if (alpha == 255) continue;
        p[0] = blendChannel(p[0], bgRed, alpha);
        p[1] = blendChannel(p[1], bgGreen, alpha);
        p[2] = blendChannel(p[2], bgBlue, alpha);
        p[3] = 255;
    }
}

} // namespace

std::optional<Image> decodePicture(std::span<const std::uint8_t> bytes) {
    if (isBmp(bytes)) return decodeBmp(bytes);
    if (isPng(bytes)) return decodePng(bytes);
    return std::nullopt;
}

std::optional<Image> decodePictureWithin(std::span<const std::uint8_t> bytes, int maxWidth,
                                         int maxHeight, std::uint8_t bgRed, std::uint8_t bgGreen,
                                         std::uint8_t bgBlue, const std::function<bool()>& mayAverage) {
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    const auto fits = [&](int width, int height) {
        return (width <= maxWidth && height <= maxHeight) || (mayAverage && !mayAverage());
    };

    if (isBmp(bytes)) {
        const std::optional<BmpRows> bmp = readBmpRows(bytes);
        if (!bmp) return std::nullopt;
        if (fits(bmp->width, bmp->height)) {
            std::optional<Image> image = bmpImage(*bmp);
            if (image) blendOver(*image, bgRed, bgGreen, bgBlue);
            return image;
        }
        // Straight from the file's rows; translucent ones are blended into a few rows of
        // their own on the way.
        AreaAverage average(bmp->width, bmp->height, std::min(bmp->width, maxWidth),
                            std::min(bmp->height, maxHeight),
                            bmp->useAlpha ? kRgba32 : bmp->pixelBytes == 3 ? kBgr24 : kBgrx32);
        if (!bmp->useAlpha) return average.reduce([&](int y) { return bmp->row(y); });
        std::optional<Image> blended = blankImage(bmp->width, average.rowsInUse());
        if (!blended) return std::nullopt;
        return average.reduce([&](int y) {
            std::uint8_t* slot = blended->rgba.data() +
                                 static_cast<std::size_t>(y % average.rowsInUse()) * bmp->width * 4;
            bmpRowToRgba(*bmp, y, slot);
            blendPixels(slot, static_cast<std::size_t>(bmp->width), bgRed, bgGreen, bgBlue);
            return static_cast<const std::uint8_t*>(slot);
        });
    }

    std::optional<Image> image = decodePicture(bytes);
    if (!image) return std::nullopt;
    blendOver(*image, bgRed, bgGreen, bgBlue);
    if (fits(image->width, image->height)) return image;
    AreaAverage average(image->width, image->height, std::min(image->width, maxWidth),
                        std::min(image->height, maxHeight), kRgba32);
    return average.reduce([&](int y) {
        return static_cast<const std::uint8_t*>(image->rgba.data() + static_cast<std::size_t>(y) * image->width * 4);
    });
}

void blendOver(Image& image, std::uint8_t bgRed, std::uint8_t bgGreen, std::uint8_t bgBlue) {
    blendPixels(image.rgba.data(), image.rgba.size() / 4, bgRed, bgGreen, bgBlue);
}

} // namespace moyuan
