// What every form runtime does alike, written once and run against each of them: the in-memory
// runtime of the native tests and the Win32 runtime under Wine. The native tests of the
// program lean on the in-memory runtime behaving as the real one does; this is where that is
// checked.
//
// A harness puts one runtime in front of the suite. It provides:
//   void load(const FormDefinition&, ControlId window)   starts the runtime and shows the window
//   FormRuntime& runtime()
//   void click(ControlId button)                          a click of the button, as a user's
//   void leftPress(ControlId panel, int x, int y)         a left press and its release
//   void answerBoxes(std::vector<BoxAnswer>)              what the next text box is told, in order
//   std::optional<std::vector<std::uint8_t>> clipboardPicture()   the DIB the clipboard holds
//   bool putTextOnClipboard()                             another program's copy
//   std::optional<Text> clipboardText()                   the text the clipboard holds (GBK)
//   std::optional<Text> shownNotice()                     the text of the notice on show (GBK)
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_bytes.h"
#include "runtime/form_definition.h"
#include "runtime/form_runtime.h"

namespace moyuan::contract {

inline constexpr ControlId kWindowId = 0x52010101;
inline constexpr ControlId kButton = 0x16010101;
inline constexpr ControlId kPanel = 0x16010102;
inline constexpr ControlId kBalloon = 0x16010103;

// One thing a user does to an open text box.
struct BoxAnswer {
    bool confirm = true;
    Text text; // typed in place of what the box holds (GBK), then OK; ignored on cancel
};

// What the form's handlers saw, in order.
struct HandlerCalls {
    std::vector<std::string> names;
    std::vector<MouseArgs> presses;
};

// A window with a button bound twice to its click, a drawing panel of no size beside it and a
// balloon control.
inline FormDefinition contractForm(HandlerCalls& calls) {
    WindowForm w;
    w.window.id = kWindowId;
    w.window.caption = "contract";
    w.window.place = {0, 0, 320, 200};
    // One control of each kind the suite uses, the topmost first.
    ControlSpec button = controlAt(kButton, ControlKind::Button, "button", {20, 20, 80, 30});
    button.tabStop = true;
    button.text = "OK";
    w.controls = {controlAt(kPanel, ControlKind::DrawPanel, "panel", {0, 0, 0, 0}), button,
                  controlAt(kBalloon, ControlKind::Balloon, "balloon", {0, 0, 0, 0})};
    w.bindings = {
        {kButton, EventCode::Click, [&calls](FormRuntime&, const MouseArgs&) { calls.names.push_back("first"); }},
        {kPanel, EventCode::LeftPress,
         [&calls](FormRuntime&, const MouseArgs& a) { calls.presses.push_back(a); }},
        {kButton, EventCode::Click, [&calls](FormRuntime&, const MouseArgs&) { calls.names.push_back("second"); }},
    };
    return FormDefinition{{std::move(w)}};
}

template <class Harness>
class FormRuntimeContract : public ::testing::Test {
protected:
    void SetUp() override { harness.load(contractForm(calls), kWindowId); }

    FormRuntime& runtime() { return harness.runtime(); }
    void place(ControlId id, const Bounds& b) {
        runtime().setProperty(id, Property::Left, b.left);
        runtime().setProperty(id, Property::Top, b.top);
        runtime().setProperty(id, Property::Width, b.width);
        runtime().setProperty(id, Property::Height, b.height);
    }
    Bounds placeOf(ControlId id) {
        return {runtime().property(id, Property::Left), runtime().property(id, Property::Top),
                runtime().property(id, Property::Width), runtime().property(id, Property::Height)};
    }

    HandlerCalls calls;
    Harness harness;
};

TYPED_TEST_SUITE_P(FormRuntimeContract);

TYPED_TEST_P(FormRuntimeContract, EveryBindingOfAnEventRunsInTheFormsOrder) {
    this->harness.click(kButton);
    EXPECT_EQ(this->calls.names, (std::vector<std::string>{"first", "second"}));

    this->place(kPanel, {150, 20, 100, 80});
    this->harness.leftPress(kPanel, 5, 6);
    ASSERT_EQ(this->calls.presses.size(), 1u);
    EXPECT_EQ(this->calls.presses[0].x, 5);
    EXPECT_EQ(this->calls.presses[0].y, 6);
}

TYPED_TEST_P(FormRuntimeContract, PropertiesReadBackAsTheyWereSet) {
    FormRuntime& rt = this->runtime();
    this->place(kButton, {30, 40, 90, 25});
    EXPECT_EQ(this->placeOf(kButton), (Bounds{30, 40, 90, 25}));
    this->place(kMainWindowAsControl, {100, 80, 360, 240});
    EXPECT_EQ(this->placeOf(kMainWindowAsControl), (Bounds{100, 80, 360, 240}));

    for (const std::int32_t visible : {0, 1}) {
        rt.setProperty(kButton, Property::Visible, visible);
        EXPECT_EQ(rt.property(kButton, Property::Visible), visible);
    }
    for (const std::int32_t border : {kBorderNone, kBorderFixed}) {
        rt.setProperty(kMainWindowAsControl, Property::Border, border);
        EXPECT_EQ(rt.property(kMainWindowAsControl, Property::Border), border);
    }
    // The cursor, given as its four bytes or as a number, for a control and for the window.
    for (const ControlId id : {kPanel, kMainWindowAsControl}) {
        SCOPED_TRACE(id);
        rt.setBytesProperty(id, Property::Cursor, integerToBytes(kCursorCross));
        EXPECT_EQ(rt.property(id, Property::Cursor), kCursorCross);
        rt.setProperty(id, Property::Cursor, kCursorDefault);
        EXPECT_EQ(rt.property(id, Property::Cursor), kCursorDefault);
        rt.setProperty(id, Property::Cursor, kCursorCross);
        EXPECT_EQ(rt.property(id, Property::Cursor), kCursorCross);
    }
}

TYPED_TEST_P(FormRuntimeContract, AControlUnderAShownPanelRunsNoHandler) {
    FormRuntime& rt = this->runtime();
    this->place(kPanel, {0, 0, 200, 100}); // over the whole button
    this->harness.click(kButton);
    EXPECT_TRUE(this->calls.names.empty()) << "a covered button's click ran a handler";

    rt.setProperty(kPanel, Property::Visible, 0);
    this->harness.click(kButton);
    EXPECT_EQ(this->calls.names.size(), 2u) << "the uncovered button's click ran no handler";

    // Over part of the button only: the rest of it can still be clicked.
    rt.setProperty(kPanel, Property::Visible, 1);
    this->place(kPanel, {0, 0, 60, 100});
    this->harness.click(kButton);
    EXPECT_EQ(this->calls.names.size(), 4u);
}

TYPED_TEST_P(FormRuntimeContract, TheClipboardTakesAPictureAsItsDibAndRefusesOtherBytes) {
    PictureBytes picture = makePictureBytes(3, 2);
    ASSERT_FALSE(picture.empty());
    std::uint8_t value = 1;
    for (std::uint8_t& b : pictureRows(picture)) b = value++;
    ASSERT_TRUE(this->runtime().copyPictureToClipboard(picture));
    const auto dib = this->harness.clipboardPicture();
    ASSERT_TRUE(dib.has_value());
    EXPECT_EQ(*dib, std::vector<std::uint8_t>(picture.begin() + kBmpFileHeaderSize, picture.end()));

    // Bytes that are no picture leave another program's copy where it is.
    ASSERT_TRUE(this->harness.putTextOnClipboard());
    const std::vector<std::uint8_t> notAPicture{'B', 'M', 1, 2, 3};
    EXPECT_FALSE(this->runtime().copyPictureToClipboard(notAPicture));
    EXPECT_EQ(this->harness.clipboardText(), std::optional<Text>("another program's copy"));
}

TYPED_TEST_P(FormRuntimeContract, ATextBoxGivesTheConfirmedTextAndKeepsTheVariableOnCancel) {
    FormRuntime& rt = this->runtime();
    Text variable = "before";
    this->harness.answerBoxes({{true, "picture 1"}});
    EXPECT_TRUE(rt.textInput("name?", "title", "", variable, InputType::PlainText, TextPurpose::FileName));
    EXPECT_EQ(variable, "picture 1");

    this->harness.answerBoxes({{false, ""}});
    EXPECT_FALSE(rt.textInput("name?", "title", "x", variable, InputType::PlainText, TextPurpose::FileName));
    EXPECT_EQ(variable, "picture 1");

    // A name the file system cannot hold is refused: the box stays open for the next answer.
    this->harness.answerBoxes({{true, "a:b"}, {true, "a-b"}});
    EXPECT_TRUE(rt.textInput("name?", "title", "", variable, InputType::PlainText, TextPurpose::FileName));
    EXPECT_EQ(variable, "a-b");

    this->harness.answerBoxes({{true, "C:\\pics|"}, {false, ""}});
    EXPECT_FALSE(rt.textInput("folder?", "title", "", variable, InputType::PlainText, TextPurpose::Folder));
    EXPECT_EQ(variable, "a-b");
}

TYPED_TEST_P(FormRuntimeContract, ANoticeShowsItsText) {
    const Text saved = "\xB1\xA3\xB4\xE6 ok"; // "保存 ok" in GBK
    this->runtime().balloonNotice(kBalloon, 120, 90, saved, IconIndex::None);
    EXPECT_EQ(this->harness.shownNotice(), std::optional<Text>(saved));
}

REGISTER_TYPED_TEST_SUITE_P(FormRuntimeContract, EveryBindingOfAnEventRunsInTheFormsOrder,
                            PropertiesReadBackAsTheyWereSet, AControlUnderAShownPanelRunsNoHandler,
                            TheClipboardTakesAPictureAsItsDibAndRefusesOtherBytes,
                            ATextBoxGivesTheConfirmedTextAndKeepsTheVariableOnCancel, ANoticeShowsItsText);

} // namespace moyuan::contract
