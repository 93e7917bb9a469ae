// A drawing panel: its background picture tiled from the top-left at natural size over the
// button-face colour, and figures drawn straight onto the screen that vanish at the next
// repaint or clear.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "pictures/picture_allocator.h"
#include "pictures/pixel_packing.h"
#include "runtime/portable/pointer_keys.h"
#include "runtime/win32/base_window.h"
#include "runtime/win32/control.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/loupe.h"

namespace moyuan::win32 {

class DrawPanel final : public BaseWindow<DrawPanel>, public Control {
public:
    DrawPanel(const ControlSpec& spec, HWND parent);
    ~DrawPanel() override { destroyWindow(); }
    HWND window() const override { return hwnd(); }

    // Keeps its own copy of the picture, made into a bitmap once, here.
    void setPicture(std::span<const std::uint8_t> bytes) override;
    // Repaints the panel from its picture so that earlier figures vanish. Only the pixels
    // the figures covered are repainted: everywhere else the screen shows the picture already.
    void clear() override;
    // GDI Rectangle with the panel's pen and brush, corners in any order.
    void drawRectangle(int x1, int y1, int x2, int y2) override;

    // The picture bytes of what the panel displays within the client rectangle, taken from
    // its own bitmap instead of the screen, in the display's colours. Empty when the panel
    // cannot tell (no picture, a figure drawn into the area, a part of the area that the
    // screen does not show of the panel).
    std::optional<PictureBytes> displayedPicture(const RECT& area) const override;
    void pictureTaken(const PictureBytes& picture) override;
    void stepAsideForScreenRead() override;
    void comeBackAfterScreenRead() override;

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    enum class Drag { None, ByMouse, ByKey };

    // The keyboard on a panel that has the focus (the frozen screen): the arrows move the
    // pointer, Enter and Space press and release the left button where it is. True when the
    // key was the panel's.
    bool handleKey(WPARAM key, LPARAM flags);
    // The mouse event of the pointer where it is now, in this panel's client pixels.
    MouseArgs pointerArgs() const;
    // The event of a mouse message: its place, signed, moved onto the screen where it lies
    // beyond it (the panel holds the mouse during a drag, wherever the pointer goes).
    MouseArgs eventArgs(WPARAM wp, LPARAM lp) const;
    // A drag begins: the panel holds the mouse until it ends, so that the moves and the
    // release over other windows, or beyond the screen, come here too.
    void beginDrag(Drag drag, const MouseArgs& at);
    // A pointer move the system reports, in client pixels: raised, or, for a late report of
    // the arrows, the move to where they put the pointer unless that was raised already.
    void pointerMoved(MouseArgs args);
    // A left release or right press, which ends any drag: raised once the panel's own record
    // of the drag is cleared and it has let go of the mouse.
    void release(EventCode code, const MouseArgs& args);
    // Something else took the mouse in the middle of a drag (another window, the system's
    // Alt+Tab): the drag ends as a right press ends it, with no new picture.
    void holdLost();
    // The loupe beside the cross, while the panel shows the frozen screen under the cross:
    // shown at the pointer's place `at` (client pixels), or hidden.
    void updateLoupe(POINT at);
    // Paints the area again from the picture, with the figures that cross it.
    void repaintUncovered(const RECT& area);
    // The frozen picture's colour at a client pixel; nothing beyond the panel's client size.
    std::optional<std::uint32_t> pictureColourAt(ScreenPoint pixel, PixelSize client) const;

    // The area's pixels from the panel's own bitmap, one pass, each channel through `maps`
    // where there are any.
    PictureBytes copiedFromPicture(const RECT& area, const ChannelMaps* maps) const;
    void paint(HDC dc, HRGN updateRegion, const RECT& bounds) const;
    // Paints the pieces from the picture; with `handOverEach`, each reaches the display on
    // its own.
    void paintPieces(HDC dc, const std::vector<RECT>& pieces, bool handOverEach = false) const;
    void paintArea(HDC dc, HDC pictureDc, const RECT& area) const;
    // The pixels a figure covers, as rectangles.
    std::vector<RECT> figurePieces(const RECT& figure) const;
    bool figureMeets(const RECT& area) const;
    // Whether the screen shows all of the area (client coordinates) of this panel.
    bool showsWhole(const RECT& area) const;

    Dib picture_;
    // Where the pictures of what the panel displays go: one after another, on every move of
    // a drag, each into the block of the one before (see PictureMemory).
    std::shared_ptr<PictureMemory> pictureMemory_ = std::make_shared<PictureMemory>();
    UniquePen pen_;
    UniqueBrush brush_;
    std::vector<RECT> figures_; // where figures were drawn since the last repaint there
    int paintedBits_ = 0;       // bits a pixel of the display the panel last painted on
    // What the display of mapsBits_ bits a pixel makes of each channel, where it maps them one
    // by one (asked once a depth).
    mutable std::optional<ChannelMaps> displayMaps_;
    mutable int mapsBits_ = 0;
    Drag drag_ = Drag::None;    // the drag under way, and how it began
    KeyboardPointer keyboardPointer_;
    std::optional<MouseArgs> lastMove_; // the last move raised
    std::unique_ptr<Loupe> loupe_;      // made when first shown
    PixelSize lastTaken_;               // the last picture taken during the drag under way
    bool loupeAside_ = false;           // hidden for a read of the screen
};

} // namespace moyuan::win32
