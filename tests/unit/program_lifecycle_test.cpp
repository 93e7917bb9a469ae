#include <gtest/gtest.h>

#include <utility>

#include "app/program.h"
#include "state/program_state.h"
#include "state/control_ids.h"
#include "tests/support/fake_form_runtime.h"
#include "tests/support/program_fixture.h"

namespace moyuan::test {
namespace {

using ProgramLifecycle = RunningProgram;

bool overlap(const Bounds& a, const Bounds& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST_F(ProgramLifecycle, StartShowsTheBannerWithTheThreeButtonsInAColumnBesideIt) {
    EXPECT_TRUE(runtime.started);
    EXPECT_TRUE(runtime.messageLoopRan);
    EXPECT_EQ(runtime.currentDirectory, runtime.exeFolder);

    // A framed window in the middle of the screen.
    const Bounds window = runtime.bounds(kWindow);
    EXPECT_EQ(runtime.border(kWindow), kBorderFixed);
    EXPECT_EQ(2 * window.left + window.width, runtime.screen.width);
    EXPECT_EQ(2 * window.top + window.height, runtime.screen.height);
    const Bounds client{window.left + FakeFormRuntime::kFrameLeft, window.top + FakeFormRuntime::kFrameTop,
                        window.width - FakeFormRuntime::kFrameLeft - FakeFormRuntime::kFrameRight,
                        window.height - FakeFormRuntime::kFrameTop - FakeFormRuntime::kFrameBottom};

    // What it shows: the banner and the buttons 截图, 存储路径, 保存, each whole and apart.
    const ControlId shown[] = {图片框1, 按钮1, 按钮2, 按钮3};
    for (const ControlId id : shown) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        const Bounds b = runtime.screenBounds(id);
        EXPECT_TRUE(runtime.visible(id));
        EXPECT_GT(b.width, 0);
        EXPECT_GT(b.height, 0);
        // The banner may run on under the window's bottom edge; a button is seen whole.
        EXPECT_TRUE(id == 图片框1 || holds(client, b)) << "cut off by the window's edge";
        for (const ControlId other : shown)
            EXPECT_TRUE(other == id || !overlap(b, runtime.screenBounds(other))) << "overlaps " << std::hex << other;
    }
    EXPECT_FALSE(runtime.picture(图片框1).empty()) << "the banner";
    const Bounds banner = runtime.screenBounds(图片框1);
    EXPECT_EQ(std::pair(banner.left, banner.top), std::pair(client.left, client.top));
    const Bounds first = runtime.screenBounds(按钮1), second = runtime.screenBounds(按钮2),
                 third = runtime.screenBounds(按钮3);
    EXPECT_GE(first.left, banner.left + banner.width) << "the buttons lie right of the banner";
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(third.left, first.left);
    EXPECT_LT(first.top, second.top);
    EXPECT_LT(second.top, third.top);

    // Nothing else is seen: the capture surface has no area, the marker and the notices'
    // holder are hidden.
    EXPECT_EQ(runtime.bounds(画板1).width * runtime.bounds(画板1).height, 0);
    EXPECT_FALSE(runtime.visible(画板2));
    EXPECT_FALSE(runtime.visible(气球提示框1));
    EXPECT_TRUE(runtime.displayedScreen() == runtime.screen);
}

TEST(ProgramStart, CentresOnAnotherScreenSize) {
    programState() = ProgramState{};
    FakeFormRuntime runtime;
    runtime.screen = Image(1366, 768);
    startProgram(runtime);
    EXPECT_EQ(runtime.bounds(kWindow), (Bounds{383, 234, 600, 300}));
    programState() = ProgramState{};
}

TEST_F(ProgramLifecycle, TheExitStepRunsTheCleanUpWhichEmptiesTheFolderAndThePicture) {
    // The start listed one routine, the clean-up.
    EXPECT_EQ(runtime.exitRoutineCount(), 1u);
    state().storagePath = "/some/folder/";
    state().capturedPicture = PictureBytes(58'462, 0x5A);

    runtime.finishProgram();

    EXPECT_TRUE(state().storagePath.empty());
    EXPECT_TRUE(state().capturedPicture.empty());
    EXPECT_EQ(runtime.exitRoutineCount(), 0u);
}

} // namespace
} // namespace moyuan::test
