// The form runtime on Windows: builds the form's window, raises control events to the bound
// handlers, runs the message loop and carries out the operations the handlers call.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "runtime/exit_list.h"
#include "runtime/form_definition.h"
#include "runtime/portable/second_click.h"
#include "runtime/win32/covered_controls.h"
#include "runtime/win32/main_window.h"

namespace moyuan::win32 {

class Win32FormRuntime : public FormRuntime {
public:
    Win32FormRuntime() = default;
    ~Win32FormRuntime() override;

    void startRuntime(const FormDefinition& form) override;
    void addExitRoutine(ExitRoutine routine) override;
    void loadStartWindow(ControlId windowId) override;
    void runMessageLoop() override;

    void setProperty(ControlId control, Property property, std::int32_t value) override;
    std::int32_t property(ControlId control, Property property) override;
    void setBytesProperty(ControlId control, Property property,
                          std::span<const std::uint8_t> bytes) override;

    void clearPanel(ControlId panel) override;
    void drawRectangle(ControlId panel, int x1, int y1, int x2, int y2) override;

    WindowHandle windowHandle(ControlId control) override;
    int screenWidth() override;
    int screenHeight() override;
    int formLength(int length) override;
    PictureBytes snapshot(WindowHandle window) override;

    bool textInput(const Text& prompt, const Text& title, const Text& initialText, Text& variable,
                   InputType type, TextPurpose purpose) override;
    void balloonNotice(ControlId balloon, int x, int y, const Text& text, IconIndex icon) override;

    bool writeFile(const Text& fileName, std::span<const std::uint8_t> bytes) override;

    bool copyPictureToClipboard(std::span<const std::uint8_t> picture) override;

    // The exit step after the program's entry has returned: the exit list runs once, the
    // runtime lets go of its windows, and the quit message's code is returned.
    int exitStep();

private:
    HWND windowOf(ControlId control) const;
    Control* control(ControlId id) const;
    EventSink sinkFor(const Control& control);
    // Runs the handlers bound to the event of that control (or of the window).
    void raise(ControlId id, EventCode code, const MouseArgs& args);
    bool preTranslate(const MSG& msg);
    // Calls `act` on each control of the window, if there is one.
    template <typename Act>
    void eachControl(Act act) const {
        if (!window_) return;
        for (const auto& c : window_->controls()) act(*c);
    }
    // Whether the left press or release is the second click of a double-click begun on
    // another control, which a drawing panel does not take.
    bool dropSecondClick(const MSG& msg);
    // Shows each message to the controls that watch the user's input (the notices).
    void observe(const MSG& msg) const;
    bool belongsToMainWindow(HWND hwnd) const;
    // The cursor code, given as a number or as its four bytes; the pointer follows at once.
    void setCursorCode(ControlId id, std::int32_t code);
    void refreshCursor() const;
    std::optional<PictureBytes> displayedByPanel(HWND hwnd) const;
    void waitUntilNoticesGone() const;

    FormDefinition form_;
    ExitList exitList_;
    const WindowForm* windowForm_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    CoveredControls covered_;
    SecondClickFilter secondClick_;
    int windowsAlive_ = 0;
    bool loopStarted_ = false;
    int exitCode_ = 0;
};

} // namespace moyuan::win32
