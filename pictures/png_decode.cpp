#include "pictures/png_decode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

#include "pictures/decoded_image.h"

namespace moyuan {

namespace {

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

} // namespace

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPngSignatureSize &&
           png_sig_cmp(bytes.data(), 0, kPngSignatureSize) == 0;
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

} // namespace moyuan
