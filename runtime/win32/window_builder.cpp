#include "runtime/win32/window_builder.h"

#include "runtime/win32/balloon.h"
#include "runtime/win32/button.h"
#include "runtime/win32/dpi.h"
#include "runtime/win32/draw_panel.h"
#include "runtime/win32/picture_box.h"
#include "runtime/win32/primary_screen.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

namespace {

std::unique_ptr<Control> makeControl(const ControlSpec& spec, HWND parent) {
    switch (spec.kind) {
    case ControlKind::Button: return std::make_unique<Button>(spec, parent);
    case ControlKind::DrawPanel: return std::make_unique<DrawPanel>(spec, parent);
    case ControlKind::PictureBox: return std::make_unique<PictureBox>(spec, parent);
    case ControlKind::Balloon: return std::make_unique<Balloon>(spec, parent);
    }
    return nullptr;
}

} // namespace

Bounds centredBounds(const Bounds& size) {
    const ScreenSize screen = primaryScreenSize();
    const double screenW = screen.width, screenH = screen.height;
    return {static_cast<int>((screenW - size.width) / 2), static_cast<int>((screenH - size.height) / 2),
            size.width, size.height};
}

std::unique_ptr<MainWindow> buildWindow(const WindowForm& form,
                                        const std::function<EventSink(const Control&)>& makeSink) {
    const WindowSpec& spec = form.window;
    // The form's numbers are 96-dpi numbers; the window starts on the primary monitor.
    const int dpi = systemDpi();
    const Bounds scaled = scaleForDpi(spec.place, dpi);
    const Bounds outer = spec.centred ? centredBounds(scaled) : scaled;
    auto window = std::make_unique<MainWindow>(spec, outer, dpi);
    if (!window->hwnd()) return nullptr;

    // Hidden, in reverse stacking order: the bottom control first, each at its scaled place.
    for (auto it = form.controls.rbegin(); it != form.controls.rend(); ++it) {
        auto control = makeControl(*it, window->hwnd());
        if (!control || !control->window()) return nullptr;
        if (dpi != kBaseDpi) setOuterBounds(control->window(), scaleForDpi(it->place, dpi));
        control->setEventSink(makeSink(*control));
        window->addControl(std::move(control));
    }

    // Stacked: the first control at the top, each next one directly below the one before.
    HWND above = HWND_TOP;
    for (const ControlSpec& c : form.controls) {
        HWND hwnd = window->findControl(c.id)->window();
        SetWindowPos(hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = hwnd;
    }

    // Shown: the visible controls (never the balloon control's own window), then the window.
    for (const ControlSpec& c : form.controls)
        if (c.visible && c.kind != ControlKind::Balloon)
            ShowWindow(window->findControl(c.id)->window(), SW_SHOWNA);
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    UpdateWindow(window->hwnd());
    return window;
}

} // namespace moyuan::win32
