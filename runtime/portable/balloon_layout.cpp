#include "runtime/portable/balloon_layout.h"

#include <algorithm>

namespace moyuan {

namespace {

// Whether the pixel at (x, y) counted from the body's top-left lies inside the rounded
// rectangle of w x h. Each corner is a quarter of a circle `corner` pixels across (16 at
// 96 dpi); a pixel belongs to it when its centre does.
bool insideRoundedBody(int x, int y, int w, int h, int corner) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const int radius = corner / 2;
    const int cx = std::min(x, w - 1 - x);
    const int cy = std::min(y, h - 1 - y);
    if (cx >= radius || cy >= radius) return true;
    // In half pixels: the centre (cx + 1/2, cy + 1/2) against the circle about (r, r).
    const int dx = 2 * cx + 1 - 2 * radius;
    const int dy = 2 * cy + 1 - 2 * radius;
    return dx * dx + dy * dy <= 4 * radius * radius;
}

// Whether the pixel (x, y) lies in the tail, outside the body.
bool insideTail(const BalloonLayout& layout, int x, int y) {
    const ScreenPoint tip = layout.tail[0];
    const int along = layout.below ? y - tip.y : tip.y - y;      // 0 at the tip
    const int across = layout.tailRight ? tip.x - x : x - tip.x; // 0 on the upright side
    const BalloonMeasures& m = layout.measures;
    if (along < 0 || along >= m.tailLength || across < 0) return false;
    return across * m.tailLength <= along * m.tailBase;
}

} // namespace

BalloonMeasures balloonMeasuresAt(int dpi) {
    BalloonMeasures m;
    for (int* measure : {&m.margin, &m.corner, &m.tailBase, &m.tailLength, &m.tailInset,
                         &m.shadowDx, &m.shadowDy, &m.blurReach})
        *measure = scaleForDpi(*measure, dpi);
    return m;
}

BalloonLayout layoutBalloon(PixelSize textExtent, ScreenPoint tip, PixelSize screen, int dpi) {
    BalloonLayout layout;
    layout.measures = balloonMeasuresAt(dpi);
    const BalloonMeasures& m = layout.measures;
    const int bodyW = std::max(textExtent.width + 2 * m.margin, m.minWidth());
    const int bodyH = textExtent.height + 2 * m.margin;

    // The tip is tailInset columns in from the body's first or last column, and tailLength
    // rows beyond its last or first row.
    layout.tailRight = tip.x - m.tailInset + bodyW > screen.width;
    layout.body.left = layout.tailRight ? tip.x + m.tailInset + 1 - bodyW : tip.x - m.tailInset;
    const int topAbove = tip.y - m.tailLength + 1 - bodyH;
    layout.below = topAbove < 0;
    layout.body.top = layout.below ? tip.y + m.tailLength : topAbove;
    layout.body.right = layout.body.left + bodyW;
    layout.body.bottom = layout.body.top + bodyH;

    const int edgeRow = layout.below ? layout.body.top : layout.body.bottom - 1;
    const int baseEnd = layout.tailRight ? tip.x - m.tailBase : tip.x + m.tailBase;
    layout.tail[0] = tip;
    layout.tail[1] = {tip.x, edgeRow};
    layout.tail[2] = {baseEnd, edgeRow};

    // Body and tail, then the room their shadow takes beyond them.
    ScreenRect shape = layout.body;
    shape.left = std::min({shape.left, tip.x, baseEnd});
    shape.right = std::max({shape.right, tip.x + 1, baseEnd + 1});
    shape.top = std::min(shape.top, tip.y);
    shape.bottom = std::max(shape.bottom, tip.y + 1);
    layout.window = {shape.left + std::min(0, m.shadowDx - m.blurReach),
                     shape.top + std::min(0, m.shadowDy - m.blurReach),
                     shape.right + std::max(0, m.shadowDx + m.blurReach),
                     shape.bottom + std::max(0, m.shadowDy + m.blurReach)};
    return layout;
}

bool balloonCovers(const BalloonLayout& layout, int x, int y) {
    return insideRoundedBody(x - layout.body.left, y - layout.body.top, layout.body.width(),
                             layout.body.height(), layout.measures.corner) ||
           insideTail(layout, x, y);
}

BalloonShape balloonShape(const BalloonLayout& layout) {
    BalloonShape shape{layout.window.width(), layout.window.height(), {}};
    shape.covered.reserve(static_cast<std::size_t>(shape.width) * shape.height);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            shape.covered.push_back(
                balloonCovers(layout, layout.window.left + x, layout.window.top + y) ? 1 : 0);
    return shape;
}

} // namespace moyuan
