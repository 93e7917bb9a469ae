#include "runtime/win32/draw_panel.h"

#include <algorithm>

#include "pictures/little_endian.h"
#include "pictures/picture_bytes.h"
#include "pictures/pixel_packing.h"
#include "runtime/portable/loupe_layout.h"
#include "runtime/portable/pointer_keys.h"
#include "runtime/win32/display_colours.h"
#include "runtime/win32/dpi.h"
#include "runtime/win32/gdi_snapshot.h"
#include "runtime/win32/primary_screen.h"

namespace moyuan::win32 {

namespace {
constexpr wchar_t kClassName[] = L"MoyuanDrawPanel";
// Posted to itself when the panel lost the mouse in the middle of a drag: the drag ends once
// the message that said so has been answered, and not at all if the window is going away.
constexpr UINT kHoldLostMessage = WM_USER + 1;

COLORREF toColorRef(const Rgb& c) { return RGB(c.r, c.g, c.b); }

PointerPosition cursorPosition() {
    POINT at{};
    GetCursorPos(&at);
    return {at.x, at.y};
}

std::optional<ArrowKey> arrowOf(WPARAM key) {
    switch (key) {
    case VK_LEFT: return ArrowKey::Left;
    case VK_RIGHT: return ArrowKey::Right;
    case VK_UP: return ArrowKey::Up;
    case VK_DOWN: return ArrowKey::Down;
    default: return std::nullopt;
    }
}

bool intersects(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Hands what the panel has drawn so far to the display.
// Wine: a window's drawing reaches the X server as the bounding box of everything drawn since
// the last hand-over, which comes when the thread looks for messages; so the strips of an
// outline are handed over one by one, and a screen-sized outline does not send the whole
// screen on every move. On Windows this only asks whether input waits.
void handOverDrawing() {
    GdiFlush();
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
}

// Whether pieces are worth handing over one by one: when their bounding box holds far more
// pixels than they do (a large outline's strips), more than a few round trips cost.
bool worthHandingOverApart(const std::vector<RECT>& pieces) {
    constexpr long long kPixelsSpared = 256 * 256;
    RECT box{};
    long long own = 0;
    for (const RECT& piece : pieces) {
        UnionRect(&box, &box, &piece);
        own += static_cast<long long>(piece.right - piece.left) * (piece.bottom - piece.top);
    }
    return static_cast<long long>(box.right - box.left) * (box.bottom - box.top) - own > kPixelsSpared;
}

// The rectangles of a region, for painting it piece by piece.
std::vector<RECT> regionRects(HRGN region) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0) return {};
    std::vector<std::uint8_t> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) == 0) return {};
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    return {rects, rects + data->rdh.nCount};
}
// The panel's pen, brush and draw mode in a device context while this lives.
class FigureInk {
public:
    FigureInk(HDC dc, HPEN pen, HBRUSH brush, int drawMode)
        : dc_(dc), pen_(dc, pen), brush_(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(HOLLOW_BRUSH)),
          previousRop_(SetROP2(dc, drawMode + 1)) {}
    FigureInk(const FigureInk&) = delete;
    FigureInk& operator=(const FigureInk&) = delete;
    ~FigureInk() { SetROP2(dc_, previousRop_); }

private:
    HDC dc_;
    Selection pen_, brush_;
    int previousRop_;
};

// The figure's pixels within `clip` alone: there the same as the figure drawn whole.
void drawFigureWithin(HDC dc, const RECT& figure, const RECT& clip) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    Rectangle(dc, figure.left, figure.top, figure.right, figure.bottom);
    RestoreDC(dc, saved);
}

} // namespace

DrawPanel::DrawPanel(const ControlSpec& spec, HWND parent) : Control(spec) {
    const PanelLook& look = spec.panel;
    pen_.reset(CreatePen(PS_SOLID, look.penWidth, toColorRef(look.penColor)));
    if (look.fillStyle != 0) brush_.reset(CreateSolidBrush(toColorRef(look.fillColor)));
    // A device context of its own: moving a window over the panel (the hidden marker, on
    // every move of a drag) only marks its visible region for a recount, where a shared one
    // would be taken back and handed out anew. Whatever a drawing selects into it is put back.
    // (The loupe, a child, is never painted over.)
    createChild(kClassName, spec, parent, CS_OWNDC, WS_CLIPCHILDREN);
}

void DrawPanel::setPicture(std::span<const std::uint8_t> bytes) {
    picture_ = {};
    if (auto image = decodePicture(bytes)) picture_ = makeDib(*image);
    if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void DrawPanel::clear() {
    if (!hwnd()) return;
    // The strips under the figures are painted over straight away, through one device
    // context, without a round of invalidating and painting messages.
    if (!figures_.empty()) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        std::vector<RECT> pieces;
        for (const RECT& f : figures_)
            for (const RECT& piece : figurePieces(f)) {
                RECT inside{};
                if (IntersectRect(&inside, &piece, &client)) pieces.push_back(inside);
            }
        if (WindowDc dc = WindowDc::client(hwnd())) {
            paintPieces(dc.get(), pieces, worthHandingOverApart(pieces));
        } else {
            for (const RECT& piece : pieces) InvalidateRect(hwnd(), &piece, FALSE);
        }
        figures_.clear();
    }
    // Whatever else waits for a repaint (a resize, an uncovered part) is painted now too.
    // (The region is one question to the window manager; the rectangle would be two.)
    UniqueRegion waiting(CreateRectRgn(0, 0, 0, 0));
    if (!waiting || GetUpdateRgn(hwnd(), waiting.get(), FALSE) > NULLREGION) UpdateWindow(hwnd());
}

void DrawPanel::drawRectangle(int x1, int y1, int x2, int y2) {
    if (!hwnd()) return;
    WindowDc dc = WindowDc::client(hwnd());
    if (!dc) return;
    const FigureInk ink(dc.get(), pen_.get(), brush_.get(), spec().panel.drawMode);
    const RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // A large hollow figure is handed to the display side by side.
    const std::vector<RECT> pieces = figurePieces(r);
    if (pieces.size() > 1 && worthHandingOverApart(pieces)) {
        for (const RECT& piece : pieces) {
            drawFigureWithin(dc.get(), r, piece);
            handOverDrawing();
        }
    } else {
        Rectangle(dc.get(), r.left, r.top, r.right, r.bottom);
    }
    figures_.push_back(r);
}

void DrawPanel::paintArea(HDC dc, HDC pictureDc, const RECT& area) const {
    if (!picture_) {
        FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    // Tiles repeat from the top-left without end, so they cover the whole area; only those
    // that meet it are drawn. A screen-sized picture is one tile.
    const int w = picture_.width, h = picture_.height;
    for (int ty = (area.top / h) * h; ty < area.bottom; ty += h)
        for (int tx = (area.left / w) * w; tx < area.right; tx += w) {
            const int l = std::max<int>(tx, area.left), t = std::max<int>(ty, area.top);
            const int r = std::min<int>(tx + w, area.right), b = std::min<int>(ty + h, area.bottom);
            BitBlt(dc, l, t, r - l, b - t, pictureDc, l - tx, t - ty, SRCCOPY);
        }
}

void DrawPanel::paintPieces(HDC dc, const std::vector<RECT>& pieces, bool handOverEach) const {
    UniqueMemoryDc pictureDc;
    std::optional<Selection> selected;
    if (picture_) {
        pictureDc.reset(CreateCompatibleDC(dc));
        selected.emplace(pictureDc.get(), picture_.bitmap.get());
    }
    for (const RECT& piece : pieces) {
        paintArea(dc, pictureDc.get(), piece);
        if (handOverEach) handOverDrawing();
    }
}

void DrawPanel::paint(HDC dc, HRGN updateRegion, const RECT& bounds) const {
    // Piece by piece, so the cost follows the area that needs it, not its bounding box.
    std::vector<RECT> pieces = updateRegion ? regionRects(updateRegion) : std::vector<RECT>{};
    if (pieces.empty()) pieces.push_back(bounds);
    paintPieces(dc, pieces);
}

std::vector<RECT> DrawPanel::figurePieces(const RECT& f) const {
    if (brush_) return {f};
    // A hollow figure is only its outline: four strips, as wide as the pen on each side.
    const int pen = std::max(1, spec().panel.penWidth);
    return {{f.left - pen, f.top - pen, f.right + pen, f.top + pen},
            {f.left - pen, f.bottom - pen, f.right + pen, f.bottom + pen},
            {f.left - pen, f.top - pen, f.left + pen, f.bottom + pen},
            {f.right - pen, f.top - pen, f.right + pen, f.bottom + pen}};
}

bool DrawPanel::figureMeets(const RECT& area) const {
    for (const RECT& f : figures_)
        for (const RECT& piece : figurePieces(f))
            if (intersects(piece, area)) return true;
    return false;
}

bool DrawPanel::showsWhole(const RECT& area) const {
    // Asked of the window manager as the windows lie now (a device context's system region
    // may lag behind window moves outside WM_PAINT): the area must lie on the screen and
    // inside the client area of the panel and of each window that holds it, and no shown
    // window may lie over it: neither the panel's siblings above it, nor those of each window
    // that holds it, up to the top-level windows above the program's own.
    RECT onScreen = area;
    MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
    const ScreenSize screen = primaryScreenSize();
    if (!contains(RECT{0, 0, screen.width, screen.height}, onScreen)) return false;
    if (!IsWindowVisible(hwnd())) return false;
    const HWND desktop = GetDesktopWindow();
    for (HWND window = hwnd(); window && window != desktop; window = GetAncestor(window, GA_PARENT)) {
        RECT client{};
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!contains(client, onScreen)) return false;
        for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
            RECT covering{};
            if (IsWindowVisible(above) && !IsIconic(above) && GetWindowRect(above, &covering) &&
                intersects(covering, onScreen))
                return false;
        }
    }
    return true;
}

std::optional<PictureBytes> DrawPanel::displayedPicture(const RECT& area) const {
    if (!picture_ || !hwnd() || figureMeets(area)) return std::nullopt;
    if (!showsWhole(area)) return std::nullopt;
    int displayBits = paintedBits_;
    if (displayBits == 0) {
        // (A change of the display's colours repaints every window: the depth the panel last
        // painted on is the display's.)
        const WindowDc dc = WindowDc::client(hwnd());
        if (!dc) return std::nullopt;
        displayBits = GetDeviceCaps(dc.get(), BITSPIXEL);
    }
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return PictureBytes{};
    if (!picture_.bits) return std::nullopt;
    if (displayBits >= 24) return copiedFromPicture(area, nullptr);
    // The bitmap holds 24-bit colour; a display with fewer colours shows each pixel in its own
    // colours. Where each channel keeps its own top bits (15 and 16 bits), the display's maps
    // of them give those colours in the same one pass.
    if (mapsBits_ != displayBits) {
        displayMaps_ = displayChannelMaps();
        mapsBits_ = displayBits;
    }
    if (displayMaps_) return copiedFromPicture(area, &*displayMaps_);
    // Elsewhere (a palette) the area is painted as the panel paints the screen, into a bitmap
    // of the display's format, and read back as the screen would be. (The screen itself may
    // not show the latest clear yet: a window's drawing reaches the screen a little later
    // under Wine, and a compositor may show it a frame late on Windows.)
    return gdi::drawnAsDisplayed(width, height, [&](HDC dc) {
        SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
        paintPieces(dc, {area});
        return GdiFlush() != FALSE;
    }, pictureMemory_);
}

PictureBytes DrawPanel::copiedFromPicture(const RECT& area, const ChannelMaps* maps) const {
    const int width = area.right - area.left, height = area.bottom - area.top;
    PictureBytes picture = makePictureBytes(width, height, pictureMemory_);
    if (picture.empty()) return picture; // no memory for it: the empty picture
    std::uint8_t* rows = pictureRows(picture).data();
    const std::size_t stride = bmpStride(width);
    const int w = picture_.width, h = picture_.height;
    const std::uint8_t* source = picture_.bits;
    const std::size_t sourceStride = static_cast<std::size_t>(w) * 4;
    for (int row = 0; row < height; ++row) {
        // Rows bottom-up; the bitmap is top-down, 4 bytes a pixel, tiled without end.
        const int y = area.bottom - 1 - row;
        const std::uint8_t* line = source + sourceStride * static_cast<std::size_t>(((y % h) + h) % h);
        std::uint8_t* out = rows + stride * static_cast<std::size_t>(row);
        int x = area.left;
        while (x < area.right) {
            const int sx = ((x % w) + w) % w;
            const int run = std::min<int>(area.right - x, w - sx);
            if (maps) packBgrxAsBgrMapped(line + static_cast<std::size_t>(sx) * 4, out, run, *maps);
            else packBgrxAsBgr(line + static_cast<std::size_t>(sx) * 4, out, run);
            out += static_cast<std::size_t>(run) * 3;
            x += run;
        }
    }
    return picture;
}

std::optional<std::uint32_t> DrawPanel::pictureColourAt(ScreenPoint p, PixelSize client) const {
    if (p.x < 0 || p.y < 0 || p.x >= client.width || p.y >= client.height || !picture_.bits) return std::nullopt;
    // The picture is tiled from the top-left.
    const int w = picture_.width, h = picture_.height;
    const std::uint8_t* pixel =
        picture_.bits + (static_cast<std::size_t>(p.y % h) * w + static_cast<std::size_t>(p.x % w)) * 4;
    return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
}

void DrawPanel::updateLoupe(POINT at) {
    if (!hwnd()) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    const bool wanted = cursorCode() == kCursorCross && IsWindowVisible(hwnd()) && client.right > 0 &&
                        client.bottom > 0 && picture_.bits && !loupeAside_;
    if (!wanted) {
        if (loupe_) repaintUncovered(loupe_->hide());
        return;
    }
    if (!loupe_) loupe_ = std::make_unique<Loupe>(hwnd());
    const PixelSize size{client.right, client.bottom};
    const Rgb& pen = spec().panel.penColor;
    const std::uint32_t penColour = std::uint32_t{pen.b} | std::uint32_t{pen.g} << 8 | std::uint32_t{pen.r} << 16;
    Loupe::View view;
    view.pointer = {at.x, at.y};
    // Each pixel: a figure's pen where one passes, else the picture's; dark beyond the screen.
    view.colourAt = [this, size, penColour](ScreenPoint p) -> std::uint32_t {
        const std::optional<std::uint32_t> colour = pictureColourAt(p, size);
        if (!colour) return 0x202020;
        for (const RECT& f : figures_)
            if (onOutline({f.left, f.top, f.right, f.bottom}, p)) return penColour;
        return *colour;
    };
    POINT onScreen = at;
    ClientToScreen(hwnd(), &onScreen);
    view.firstLine = drag_ == Drag::None ? loupePlaceText({onScreen.x, onScreen.y}) : loupeSizeText(lastTaken_);
    // The colour of the frozen picture itself under the cross, whether the outline passes
    // there or not: what a picture taken there holds.
    const std::uint32_t under = pictureColourAt(view.pointer, size).value_or(0);
    view.colourLine = loupeColourText(static_cast<std::uint8_t>(under >> 16), static_cast<std::uint8_t>(under >> 8),
                                      static_cast<std::uint8_t>(under));
    view.dpi = dpiOfWindow(hwnd());
    repaintUncovered(loupe_->show(std::move(view), size));
}

void DrawPanel::repaintUncovered(const RECT& area) {
    if (IsRectEmpty(&area)) return;
    WindowDc dc = WindowDc::client(hwnd());
    if (!dc) return;
    // (The loupe where it stands now is left out: the panel's drawing skips its children.)
    paintPieces(dc.get(), {area});
    {
        const FigureInk ink(dc.get(), pen_.get(), brush_.get(), spec().panel.drawMode);
        for (const RECT& f : figures_)
            if (intersects(f, area)) drawFigureWithin(dc.get(), f, area);
    }
    handOverDrawing();
}

void DrawPanel::pictureTaken(const PictureBytes& picture) {
    if (drag_ == Drag::None) return;
    lastTaken_ = picture.size() >= kBmpPixelOffset
                     ? PixelSize{readLeSigned32(picture.data() + 18), readLeSigned32(picture.data() + 22)}
                     : PixelSize{};
}

void DrawPanel::stepAsideForScreenRead() {
    if (!loupe_ || !loupe_->shown()) return;
    loupeAside_ = true;
    repaintUncovered(loupe_->hide());
}

void DrawPanel::comeBackAfterScreenRead() {
    if (!loupeAside_) return;
    loupeAside_ = false;
    const MouseArgs at = lastMove_ ? *lastMove_ : pointerArgs();
    updateLoupe({at.x, at.y});
}

MouseArgs DrawPanel::pointerArgs() const {
    const ScreenSize screen = primaryScreenSize();
    const PointerPosition where =
        clampedToScreen(keyboardPointer_.where(cursorPosition()), screen.width, screen.height);
    POINT at{where.x, where.y};
    ScreenToClient(hwnd(), &at);
    WPARAM keys = 0;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    return {at.x, at.y, keyStateOf(keys)};
}

MouseArgs DrawPanel::eventArgs(WPARAM wp, LPARAM lp) const {
    const MouseArgs args = mouseArgsOf(wp, lp);
    POINT at{args.x, args.y};
    ClientToScreen(hwnd(), &at);
    const ScreenSize screen = primaryScreenSize();
    const PointerPosition onScreen = clampedToScreen({at.x, at.y}, screen.width, screen.height);
    at = {onScreen.x, onScreen.y};
    ScreenToClient(hwnd(), &at);
    return {at.x, at.y, args.keys};
}

void DrawPanel::beginDrag(Drag drag, const MouseArgs& at) {
    drag_ = drag;
    lastTaken_ = {};
    if (GetCapture() != hwnd()) SetCapture(hwnd());
    raise(EventCode::LeftPress, at);
    updateLoupe({at.x, at.y});
}

bool DrawPanel::handleKey(WPARAM key, LPARAM flags) {
    if (const std::optional<ArrowKey> arrow = arrowOf(key)) {
        // A real move of the pointer: the system reports it to the panel as any other.
        const PointerPosition at = keyboardPointer_.where(cursorPosition());
        const ScreenSize screen = primaryScreenSize();
        const PointerPosition to = pointerMovedBy(at, *arrow, GetKeyState(VK_SHIFT) < 0, screen.width,
                                                  screen.height);
        if (to == at) return true;
        keyboardPointer_.placed(at, to, GetTickCount());
        SetCursorPos(to.x, to.y);
        return true;
    }
    if (key != VK_RETURN && key != VK_SPACE) return false;
    const bool repeated = (flags & (1 << 30)) != 0;
    // Once a press; and a drag held with the mouse button ends with its release.
    if (repeated || drag_ == Drag::ByMouse) return true;
    const MouseArgs at = pointerArgs();
    if (drag_ == Drag::None) {
        beginDrag(Drag::ByKey, at);
        return true;
    }
    // As a release by the mouse: the pointer's move to where it is came first. (The system's
    // report of the last arrow's move may still be on its way.)
    if (!lastMove_ || lastMove_->x != at.x || lastMove_->y != at.y) raise(EventCode::MouseMove, at);
    release(EventCode::LeftRelease, at);
    return true;
}

void DrawPanel::pointerMoved(MouseArgs args) {
    // (Every move of a drag passes here: the arrows' bookkeeping only while they are in play.)
    // Wine: the bookkeeping tells its late reports of the arrows' earlier places. Such a report
    // stands for where the arrows have put the pointer: the report of that place may have been
    // merged into it, as the system merges the moves that wait in the queue.
    if (keyboardPointer_.active()) {
        POINT screen{args.x, args.y};
        ClientToScreen(hwnd(), &screen);
        if (!keyboardPointer_.reported({screen.x, screen.y}, GetTickCount())) {
            args = pointerArgs();
            if (lastMove_ && lastMove_->x == args.x && lastMove_->y == args.y) return;
        }
    }
    lastMove_ = args;
    raise(EventCode::MouseMove, args);
    updateLoupe({args.x, args.y});
}

void DrawPanel::release(EventCode code, const MouseArgs& args) {
    // The drag is over, however it began; what the keys and the mouse did in it is forgotten.
    // (It is over before the mouse is let go, so the report of that is no loss of the hold.)
    drag_ = Drag::None;
    keyboardPointer_.forget();
    lastMove_.reset();
    if (GetCapture() == hwnd()) ReleaseCapture();
    raise(code, args);
    updateLoupe({args.x, args.y});
}

void DrawPanel::holdLost() {
    if (drag_ == Drag::None || GetCapture() == hwnd()) return;
    release(EventCode::RightPress, pointerArgs());
}

LRESULT DrawPanel::handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // The mouse events reach their handlers before the panel's own processing.
    case WM_LBUTTONDOWN:
        // During a drag begun by key, a click ends it where it is (at the release) instead of
        // starting another.
        if (drag_ != Drag::ByKey) beginDrag(Drag::ByMouse, eventArgs(wp, lp));
        break;
    case WM_LBUTTONUP: release(EventCode::LeftRelease, eventArgs(wp, lp)); break;
    case WM_RBUTTONDOWN: release(EventCode::RightPress, eventArgs(wp, lp)); break;
    case WM_MOUSEMOVE: pointerMoved(eventArgs(wp, lp)); break;
    case WM_CAPTURECHANGED:
        // The panel's own let-go ends no drag; a window that took the mouse does.
        if (drag_ != Drag::None && reinterpret_cast<HWND>(lp) != hwnd())
            PostMessageW(hwnd(), kHoldLostMessage, 0, 0);
        break;
    case WM_CANCELMODE:
        // The system asks to give up the mouse (a dialog, a switch of the active window): the
        // default processing lets go of it, and the drag ends with it.
        if (drag_ != Drag::None) PostMessageW(hwnd(), kHoldLostMessage, 0, 0);
        break;
    case kHoldLostMessage: holdLost(); return 0;
    case WM_KEYDOWN:
        if (handleKey(wp, lp)) return 0;
        break;
    case WM_SETCURSOR:
        if (setCursorOfCode(hwnd(), wp, lp, cursorCode())) return TRUE;
        break;
    case WM_ERASEBKGND: return 1; // the paint covers everything: no flash of the background
    case WM_PAINT: {
        UniqueRegion update(CreateRectRgn(0, 0, 0, 0));
        if (update && GetUpdateRgn(hwnd(), update.get(), FALSE) == ERROR) update.reset();
        PaintDc paintDc(hwnd());
        paintedBits_ = GetDeviceCaps(paintDc.get(), BITSPIXEL);
        paint(paintDc.get(), update.get(), paintDc.area());
        return 0;
    }
    case WM_SIZE: {
        // Figures outside the new size are gone from the screen.
        RECT client{0, 0, LOWORD(lp), HIWORD(lp)};
        std::erase_if(figures_, [&](const RECT& f) { return !intersects(f, client); });
        const MouseArgs at = pointerArgs();
        updateLoupe({at.x, at.y});
        break;
    }
    }
    return defaultProc(msg, wp, lp);
}

} // namespace moyuan::win32
