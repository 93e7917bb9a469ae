#include "pictures/picture_bytes.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "pictures/picture_memory.h"

namespace moyuan {

// In every build, the 32-bit one included, the largest sides give their true size.
static_assert(pictureBytesSize(65535, 65535) == 54 + 196'608ull * 65535);
static_assert(pictureBytesSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()) ==
              54 + 6'442'450'944ull * 2'147'483'647ull);

PictureBytes makePictureBytes(int width, int height, std::shared_ptr<PictureMemory> memory) {
    if (width <= 0 || height <= 0) return {};
    const std::uint64_t total = pictureBytesSize(width, height);
    if (total > std::numeric_limits<std::uint32_t>::max()) return {};
    auto buffer = tryAllocatePictureBytes(total, std::move(memory)); // not zero-filled
    if (!buffer) return {};
    PictureBytes picture = std::move(*buffer);
    std::uint8_t* p = picture.data();
    std::fill_n(p, kBmpPixelOffset, std::uint8_t{0}); // every header field not set below is 0

    // File header.
    p[0] = 'B';
    p[1] = 'M';
    writeLe32(p + 2, static_cast<std::uint32_t>(total));
    writeLe32(p + 10, static_cast<std::uint32_t>(kBmpPixelOffset));

    // Info header: positive height, so the rows are stored bottom-up.
    std::uint8_t* info = p + kBmpFileHeaderSize;
    writeLe32(info + 0, static_cast<std::uint32_t>(kBmpInfoHeaderSize));
    writeLe32(info + 4, static_cast<std::uint32_t>(width));
    writeLe32(info + 8, static_cast<std::uint32_t>(height));
    writeLe16(info + 12, 1);  // planes
    writeLe16(info + 14, 24); // bits per pixel
    writeLe32(info + 20, static_cast<std::uint32_t>(total - kBmpPixelOffset));

    // The padding behind each row's pixels is 0; the pixels are the reader's to write.
    const std::size_t stride = static_cast<std::size_t>(bmpStride(width));
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
    if (stride > pixelBytes)
        for (std::uint8_t* row = p + kBmpPixelOffset; row < p + total; row += stride)
            std::fill(row + pixelBytes, row + stride, std::uint8_t{0});
    return picture;
}

std::span<std::uint8_t> pictureRows(PictureBytes& picture) {
    if (picture.size() < kBmpPixelOffset) return {};
    return std::span<std::uint8_t>(picture).subspan(kBmpPixelOffset);
}

} // namespace moyuan
