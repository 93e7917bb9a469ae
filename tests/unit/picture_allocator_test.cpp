#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "pictures/picture_bytes.h"

namespace moyuan {
namespace {

// Pictures one after another as the moves of a drag make them: each released before the next
// is made, as the program state releases its picture first.
struct Drag {
    std::shared_ptr<PictureMemory> memory = std::make_shared<PictureMemory>();
    PictureBytes held;
    const std::uint8_t* move(int width, int height) {
        PictureBytes().swap(held);
        held = makePictureBytes(width, height, memory);
        return held.data();
    }
};

TEST(PictureMemory, TheNextPictureGoesIntoTheBlockOfTheOneReleasedWhenItFits) {
    Drag drag;
    const std::uint8_t* first = drag.move(400, 300);
    EXPECT_EQ(drag.move(399, 299), first) << "a pixel smaller";
    EXPECT_EQ(drag.move(400, 300), first) << "the same again";
    EXPECT_EQ(drag.move(440, 330), first) << "grown by a fifth: the block has room for a quarter more";
    const std::uint8_t* larger = drag.move(600, 400);
    EXPECT_EQ(drag.move(600, 400), larger) << "after a new, larger block, that one serves";
    drag.move(100, 100);
    EXPECT_EQ(drag.held.size(), pictureBytesSize(100, 100));
}

TEST(PictureMemory, APictureThatIsKeptMakesTheNextOneTakeANewBlock) {
    const auto memory = std::make_shared<PictureMemory>();
    PictureBytes kept = makePictureBytes(200, 100, memory);
    const PictureBytes next = makePictureBytes(200, 100, memory);
    EXPECT_NE(next.data(), kept.data());
    // Both are whole pictures of their own.
    EXPECT_EQ(kept.size(), next.size());
    EXPECT_EQ(kept[0], 'B');
    EXPECT_EQ(next[0], 'B');
}

TEST(PictureMemory, PicturesOutliveTheirSourceAndCopiesTakePlainMemory) {
    PictureBytes picture;
    {
        auto memory = std::make_shared<PictureMemory>();
        picture = makePictureBytes(30, 20, memory);
        PictureBytes released = makePictureBytes(30, 20, memory);
    } // the source is gone; its memory lives on with the picture (the sanitizer would see a stale block)
    EXPECT_TRUE(picture.get_allocator().memory());
    const PictureBytes copy = picture;
    EXPECT_FALSE(copy.get_allocator().memory());
    EXPECT_EQ(copy, picture);
    PictureBytes moved = std::move(picture);
    EXPECT_TRUE(moved.get_allocator().memory()) << "a move takes the memory along";
}

} // namespace
} // namespace moyuan
