// What the main window's picture box shows of a picture larger than itself: on the screen,
// pixel for pixel the area average of the picture blended over the box's black.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "runtime/win32/gdi_snapshot.h"
#include "pictures/picture_bytes.h"
#include "forms/banner_png.h"
#include "pictures/picture_decode.h"
#include "tests/support/area_average_reference.h"
#include "runtime/win32/picture_box.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;

class PictureBoxPreviewTest : public testing_support::MainFormTest {
protected:
    // The box's pixels on the screen against the area average of the picture, blended over
    // black, at the box's size: the largest difference of any channel.
    int largestDifference(std::span<const std::uint8_t> picture) {
        std::optional<Image> full = decodePicture(picture);
        if (!full) {
            ADD_FAILURE() << "the picture does not decode";
            return 256;
        }
        blendOver(*full, 0, 0, 0);
        const Image expected = test::areaAverageReference(*full, 400, 272);

        const PictureBytes shown = gdi::snapshotWindowArea(control(图片框1));
        if (shown.size() != pictureBytesSize(400, 272)) {
            ADD_FAILURE() << "the box is not 400 x 272";
            return 256;
        }
        // The window's frame may hide the box's last rows: only what the client area shows
        // of the box is compared.
        RECT box{}, client{};
        GetWindowRect(control(图片框1), &box);
        GetClientRect(window_, &client);
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const int rows = std::min<int>(272, client.bottom - box.top);
        const int columns = std::min<int>(400, client.right - box.left);
        EXPECT_GE(rows, 260);
        EXPECT_EQ(columns, 400);
        int largest = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const std::uint8_t* bgr = shown.data() + kBmpPixelOffset + bmpStride(400) * (271 - y) + x * 3;
                const std::uint8_t* rgba = expected.rgba.data() + (static_cast<std::size_t>(y) * 400 + x) * 4;
                for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(bgr[2 - c] - rgba[c]));
            }
        return largest;
    }
};

TEST_F(PictureBoxPreviewTest, ShowsTheTranslucentBannerAreaAveragedOverBlack) {
    EXPECT_EQ(largestDifference(bannerPng()), 0);
}

TEST_F(PictureBoxPreviewTest, ShowsACapturedScreenAreaAreaAveraged) {
    // The screen with the main window on it: text, buttons, the banner and the desktop.
    const PictureBytes screen = gdi::snapshotScreen();
    ASSERT_FALSE(screen.empty());
    runtime_->setBytesProperty(图片框1, Property::Picture, screen);
    pumpMessages();
    EXPECT_EQ(largestDifference(screen), 0);

    // A captured area only a little larger than the box: nearly every box pixel mixes four
    // pixels of it in unequal parts.
    RECT area{};
    GetWindowRect(window_, &area);
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, area.left + 20, area.top + 10, 431,
                                       289, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    const PictureBytes part = gdi::snapshotWindowArea(probe);
    DestroyWindow(probe);
    ASSERT_EQ(part.size(), pictureBytesSize(431, 289));
    runtime_->setBytesProperty(图片框1, Property::Picture, part);
    pumpMessages();
    EXPECT_EQ(largestDifference(part), 0);
}

// Two picture boxes side by side in a window of the test's own: what a box shows once shown is
// compared with what the other shows, which was shown all along.
class HiddenPictureBoxTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::registerTestClass(L"MoyuanTestBoxParent", DefWindowProcW,
                                                       static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
        parent_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"MoyuanTestBoxParent", L"", WS_POPUP | WS_VISIBLE, 40, 40,
                                      830, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(parent_);
        shownAllAlong_.emplace(specs_[0], parent_.get());
        hidden_.emplace(specs_[1], parent_.get());
        ShowWindow(shownAllAlong_->window(), SW_SHOWNA);
        pumpMessages();
    }
    void give(win32::PictureBox& box, const PictureBytes& picture) {
        box.setPicture(picture);
        pumpMessages();
    }
    void show(win32::PictureBox& box) {
        ShowWindow(box.window(), SW_SHOWNA);
        UpdateWindow(box.window());
        pumpMessages();
    }
    // The box's pixels as the screen shows them.
    PictureBytes pixelsOf(const win32::PictureBox& box) { return gdi::snapshotWindowArea(box.window()); }

    const ControlSpec specs_[2] = {controlAt(图片框1, ControlKind::PictureBox, "shown", {10, 10, 400, 272}),
                                   controlAt(图片框1, ControlKind::PictureBox, "hidden", {420, 10, 400, 272})};
    testing_support::OwnedWindow parent_;
    std::optional<win32::PictureBox> shownAllAlong_, hidden_;
};

TEST_F(HiddenPictureBoxTest, AHiddenBoxMakesNoBitmapUntilShownAndThenShowsTheLastPicture) {
    const PictureBytes screen = gdi::snapshotScreen();
    ASSERT_FALSE(screen.empty());
    std::vector<PictureBytes> areas;
    for (int i = 0; i < 10; ++i) {
        const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 30 * i, 20 * i, 431 + 37 * i, 289 + 11 * i,
                                           nullptr, nullptr, nullptr, nullptr);
        areas.push_back(gdi::snapshotWindowArea(probe));
        DestroyWindow(probe);
        ASSERT_FALSE(areas.back().empty());
    }
    const int madeBefore = hidden_->bitmapsMade();
    for (const PictureBytes& area : areas) give(*hidden_, area);
    EXPECT_EQ(hidden_->bitmapsMade(), madeBefore) << "a box nobody sees decoded what it was given";

    give(*shownAllAlong_, areas.back());
    show(*hidden_);
    EXPECT_EQ(hidden_->bitmapsMade(), madeBefore + 1);
    const PictureBytes first = pixelsOf(*hidden_);
    EXPECT_TRUE(first == pixelsOf(*shownAllAlong_)) << "shown late, it shows other pixels";

    // Hidden again and given another picture: shown, it shows the newer one.
    ShowWindow(hidden_->window(), SW_HIDE);
    give(*hidden_, screen);
    give(*shownAllAlong_, screen);
    show(*hidden_);
    EXPECT_TRUE(pixelsOf(*hidden_) == pixelsOf(*shownAllAlong_)) << "shown late, it shows other pixels";
    EXPECT_FALSE(pixelsOf(*hidden_) == first) << "it still shows the older picture";
}

} // namespace
} // namespace moyuan
