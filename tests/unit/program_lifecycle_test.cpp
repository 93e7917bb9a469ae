#include <gtest/gtest.h>

#include "app/program.h"
#include "state/program_state.h"
#include "state/control_ids.h"
#include "tests/support/fake_form_runtime.h"
#include "tests/support/program_fixture.h"

namespace moyuan::test {
namespace {

using ProgramLifecycle = RunningProgram;

TEST_F(ProgramLifecycle, StartShowsTheWindowCentredWithItsControls) {
    EXPECT_TRUE(runtime.started);
    EXPECT_TRUE(runtime.messageLoopRan);
    EXPECT_EQ(runtime.currentDirectory, runtime.exeFolder);

    EXPECT_EQ(runtime.bounds(kWindow), (Bounds{660, 390, 600, 300}));
    EXPECT_EQ(runtime.border(kWindow), kBorderFixed);

    struct Expected {
        ControlId id;
        Bounds place;
        bool visible;
    };
    const Expected controls[] = {
        {按钮1, {464, 32, 72, 40}, true},   {按钮2, {464, 96, 72, 40}, true},
        {按钮3, {464, 160, 72, 40}, true},  {图片框1, {0, 0, 400, 272}, true},
        {画板1, {0, 0, 0, 0}, true},        {画板2, {0, 0, 0, 0}, false},
        {气球提示框1, {432, 80, 26, 26}, false},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        EXPECT_EQ(runtime.bounds(c.id), c.place);
        EXPECT_EQ(runtime.visible(c.id), c.visible);
    }
    // The banner is the picture box's picture from the start.
    EXPECT_FALSE(runtime.picture(图片框1).empty());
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
