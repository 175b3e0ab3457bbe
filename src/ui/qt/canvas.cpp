#include "ui/qt/canvas.hpp"

#include "ui/qt/colors.hpp"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace basalt::ui {
namespace {

constexpr QRgb kRgbMask = 0x00FFFFFF;

QRect inner_rect(Rect r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect normalised(Rect r)
{
    return Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

}

QFont FontState::qfont() const
{
    QFont f(name);
    // Points at 96 pixels per inch, as a Windows screen has them.
    f.setPixelSize(std::max(1, (std::abs(size) * 96 + 36) / 72));
    f.setBold(style & kBold);
    f.setItalic(style & kItalic);
    f.setUnderline(style & kUnderline);
    f.setStrikeOut(style & kStrikeOut);
    if (pitch == 2)
        f.setFixedPitch(true);
    // Plain glyph edges as the classic Windows screen fonts have: pixels of a
    // text are the font colour or untouched, so fills and region scans that
    // follow see two colours only.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QRgb apply_pen_mode(int mode, QRgb pen, QRgb destination)
{
    const QRgb p = pen & kRgbMask, d = destination & kRgbMask;
    QRgb r = 0;
    switch (mode) {
    case 0: r = 0; break;
    case 1: r = kRgbMask; break;
    case 2: r = d; break;
    case 3: r = ~d; break;
    case 4: r = p; break;
    case 5: r = ~p; break;
    case 6: r = p | ~d; break;
    case 7: r = p & ~d; break;
    case 8: r = ~p | d; break;
    case 9: r = ~p & d; break;
    case 10: r = p | d; break;
    case 11: r = ~(p | d); break;
    case 12: r = p & d; break;
    case 13: r = ~(p & d); break;
    case 14: r = p ^ d; break;
    case 15: r = ~(p ^ d); break;
    default: r = p; break;
    }
    return 0xFF000000 | (r & kRgbMask);
}

QRgb apply_raster_operation(uint32_t rop, QRgb pattern, QRgb source, QRgb destination)
{
    // Bit i of the function index is the result for pattern bit (i >> 2),
    // source bit (i >> 1 & 1) and destination bit (i & 1).
    const uint32_t function = rop >> 16 & 0xFF;
    const QRgb p = pattern & kRgbMask, s = source & kRgbMask, d = destination & kRgbMask;
    QRgb r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(function >> i & 1))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return 0xFF000000 | (r & kRgbMask);
}

Canvas::Canvas() : m_image(0, 0, QImage::Format_RGB32) {}

void Canvas::resize(int width, int height, QRgb fill)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(fill);
    const int w = std::min(width, m_image.width()), h = std::min(height, m_image.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(m_image.constScanLine(y)), w, reinterpret_cast<QRgb*>(next.scanLine(y)));
    m_image = std::move(next);
    mark(m_image.rect());
}

QRect Canvas::take_dirty()
{
    QRect dirty;
    if (m_dirty_left <= m_dirty_right && m_dirty_top <= m_dirty_bottom)
        dirty = QRect(QPoint(m_dirty_left, m_dirty_top), QPoint(m_dirty_right, m_dirty_bottom)).intersected(m_image.rect());
    m_dirty_left = m_dirty_top = INT_MAX;
    m_dirty_right = m_dirty_bottom = INT_MIN;
    return dirty;
}

void Canvas::pixel(int x, int y, int64_t colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = 0xFF000000 | to_rgb(colour);
    mark(x, y);
}

uint32_t Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    return from_rgb(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]);
}

void Canvas::plot(int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    QRgb& target = reinterpret_cast<QRgb*>(m_image.scanLine(y))[x];
    target = apply_pen_mode(pen_mode, colour, target);
    mark(x, y);
}

void Canvas::line_to_exclusive(int x1, int y1, int x2, int y2)
{
    if (pen_style == PenStyle::Clear)
        return;
    const QRgb colour = to_rgb(pen_colour);
    // Pixel i along the major axis sits at the true line's minor coordinate
    // rounded to the nearest pixel; where the line passes exactly half-way
    // between two pixels, the one with the smaller coordinate is taken, in
    // whichever direction the line runs, so a line and its reverse light the
    // same pixels. The end point is not drawn. Computing each pixel directly
    // lets the walk skip what lies outside the image.
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const bool x_major = std::abs(dx) > std::abs(dy);
    const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int64_t length = std::abs(major), a = std::abs(minor), major_step = major < 0 ? -1 : 1;
    const int64_t major_start = x_major ? x1 : y1, minor_start = x_major ? y1 : x1;
    const int64_t major_limit = x_major ? m_image.width() : m_image.height();
    // Only the steps whose major coordinate lies on the image.
    int64_t first = 0, last = length - 1;
    if (major_step > 0) {
        first = std::max<int64_t>(first, -major_start);
        last = std::min<int64_t>(last, major_limit - 1 - major_start);
    } else {
        first = std::max<int64_t>(first, major_start - (major_limit - 1));
        last = std::min<int64_t>(last, major_start);
    }
    for (int64_t i = first; i <= last; ++i) {
        // i·a/length rounded, ties toward the smaller coordinate (the
        // product needs more than 64 bits for lines far off the image).
        const __int128 twice = static_cast<__int128>(2 * i) * a;
        const auto offset = static_cast<int64_t>(minor >= 0 ? (twice + length - 1) / (2 * length)
                                                            : -((twice + length) / (2 * length)));
        const int64_t m = major_start + i * major_step, n = minor_start + offset;
        if (x_major)
            plot(static_cast<int>(m), static_cast<int>(std::clamp<int64_t>(n, -1, m_image.height())), colour);
        else
            plot(static_cast<int>(std::clamp<int64_t>(n, -1, m_image.width())), static_cast<int>(m), colour);
    }
}

void Canvas::fill_rect(Rect r)
{
    if (brush_style == BrushStyle::Clear)
        return;
    const QRgb colour = to_rgb(brush_colour);
    const QRect area = inner_rect(r).intersected(m_image.rect());
    mark(area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, 0xFF000000 | colour);
    }
}

void Canvas::frame_rect(Rect r)
{
    if (brush_style == BrushStyle::Clear || r.right <= r.left || r.bottom <= r.top)
        return;
    const int64_t colour = brush_colour;
    for (int x = r.left; x < r.right; ++x) {
        pixel(x, r.top, colour);
        pixel(x, r.bottom - 1, colour);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        pixel(r.left, y, colour);
        pixel(r.right - 1, y, colour);
    }
}

namespace {

// One row of a rounded outline: the pixels of its left half and of its right
// half (each a run of columns; empty while min > max).
struct OutlineRow {
    int64_t left_min = INT64_MAX, left_max = INT64_MIN;
    int64_t right_min = INT64_MAX, right_max = INT64_MIN;
};

}

void Canvas::rounded_shape(Rect r, int64_t corner_width, int64_t corner_height)
{
    r = normalised(r);
    const int64_t left = r.left, top = r.top, width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
    if (width < 1 || height < 1)
        return;
    const int64_t first_row = std::max<int64_t>(top, 0), last_row = std::min<int64_t>(top + height, m_image.height()) - 1;
    if (first_row > last_row || left >= m_image.width() || left + width <= 0)
        return;
    // The corners are the quarters of an ellipse corner_width × corner_height;
    // the right quarters are moved right and the lower ones down by what the
    // shape is larger, and straight edges join them.
    const int64_t ew = std::clamp<int64_t>(corner_width, 1, width), eh = std::clamp<int64_t>(corner_height, 1, height);
    const int64_t shift_x = width - ew, shift_y = height - eh;
    std::vector<OutlineRow> rows(static_cast<size_t>(last_row - first_row + 1));
    auto put = [&](int64_t x, int64_t y, bool right_half) {
        if (y < first_row || y > last_row)
            return;
        OutlineRow& row = rows[static_cast<size_t>(y - first_row)];
        if (right_half) {
            row.right_min = std::min(row.right_min, x);
            row.right_max = std::max(row.right_max, x);
        } else {
            row.left_min = std::min(row.left_min, x);
            row.left_max = std::max(row.left_max, x);
        }
    };
    // The integer midpoint walk of the ellipse inscribed in the pixels
    // left … left + ew − 1 and top … top + eh − 1, four quarters at once from
    // the middle rows outward; it is exact for even and odd sizes and
    // symmetric on both axes.
    using Wide = __int128;
    const int64_t a = ew - 1, b = eh - 1, odd = b & 1;
    Wide dx = Wide{4} * (1 - a) * b * b, dy = Wide{4} * (odd + 1) * a * a;
    Wide err = dx + dy + Wide{odd} * a * a;
    const Wide step_x = Wide{8} * b * b, step_y = Wide{8} * a * a;
    int64_t x0 = left, x1 = left + a, y0 = top + (b + 1) / 2, y1 = y0 - odd;
    do {
        put(x1 + shift_x, y0 + shift_y, true);
        put(x0, y0 + shift_y, false);
        put(x0, y1, false);
        put(x1 + shift_x, y1, true);
        const Wide e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            dy += step_y;
            err += dy;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            dx += step_x;
            err += dx;
        }
    } while (x0 <= x1);
    // A very flat ellipse stops early: its tips are finished row by row.
    while (y0 - y1 <= b) {
        put(x0 - 1, y0 + shift_y, false);
        put(x1 + 1 + shift_x, y0 + shift_y, true);
        ++y0;
        put(x0 - 1, y1, false);
        put(x1 + 1 + shift_x, y1, true);
        --y1;
    }

    const QRgb pen = to_rgb(pen_colour), brush = to_rgb(brush_colour);
    const bool outline = pen_style != PenStyle::Clear, fill = brush_style != BrushStyle::Clear;
    const int64_t image_width = m_image.width();
    auto span = [&](int64_t from, int64_t to, int y, QRgb colour) {
        for (int64_t x = std::max<int64_t>(from, 0), end = std::min(to, image_width - 1); x <= end; ++x)
            plot(static_cast<int>(x), y, colour);
    };
    for (int64_t y = first_row; y <= last_row; ++y) {
        OutlineRow row = rows[static_cast<size_t>(y - first_row)];
        // Rows between the upper and the lower corners: the side edges.
        if (row.left_min > row.left_max) {
            row.left_min = row.left_max = left;
            row.right_min = row.right_max = left + width - 1;
        }
        const int py = static_cast<int>(y);
        // The top and bottom rows are edges from corner to corner; runs that
        // meet are one.
        if (y == top || y == top + height - 1 || row.left_max + 1 >= row.right_min) {
            if (outline)
                span(row.left_min, row.right_max, py, pen);
            continue;
        }
        if (outline) {
            span(row.left_min, row.left_max, py, pen);
            span(row.right_min, row.right_max, py, pen);
        }
        if (fill)
            span(row.left_max + 1, row.right_min - 1, py, brush);
    }
}

void Canvas::ellipse(Rect r)
{
    r = normalised(r);
    rounded_shape(r, int64_t{r.right} - r.left, int64_t{r.bottom} - r.top);
}

void Canvas::round_rect(Rect r, int corner_width, int corner_height)
{
    rounded_shape(r, std::abs(int64_t{corner_width}), std::abs(int64_t{corner_height}));
}

void Canvas::text_out(int x, int y, const QString& text)
{
    const QFont f = font.qfont();
    const QFontMetrics metrics(f);
    if (brush_style != BrushStyle::Clear)
        fill_rect(Rect{x, y, x + metrics.horizontalAdvance(text), y + metrics.height()});
    mark(metrics.boundingRect(text).translated(x, y + metrics.ascent()).adjusted(-2, -2, 2, 2));
    QPainter painter(&m_image);
    painter.setFont(f);
    painter.setPen(QColor(to_rgb(font.colour)));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void Canvas::text_rect(Rect clip, int x, int y, const QString& text)
{
    if (brush_style != BrushStyle::Clear)
        fill_rect(clip);
    const QFont f = font.qfont();
    const QFontMetrics metrics(f);
    mark(inner_rect(clip).normalized());
    QPainter painter(&m_image);
    painter.setClipRect(inner_rect(clip));
    painter.setFont(f);
    painter.setPen(QColor(to_rgb(font.colour)));
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void Canvas::flood_fill(int x, int y, int64_t colour, FillRule rule)
{
    const int w = m_image.width(), h = m_image.height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    const QRgb reference = 0xFF000000 | to_rgb(colour);
    const QRgb fill = 0xFF000000 | to_rgb(brush_colour);
    auto at = [&](int px, int py) -> QRgb& { return reinterpret_cast<QRgb*>(m_image.scanLine(py))[px]; };
    // Surface: the area of the reference colour; border: everything up to it.
    auto inside = [&](QRgb p) { return rule == FillRule::Surface ? p == reference : p != reference; };
    if (!inside(at(x, y)))
        return;
    // Pixels are marked as they are queued, so a fill colour equal to the
    // surface colour still ends.
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h);
    std::vector<std::pair<int, int>> pending{{x, y}};
    seen[static_cast<size_t>(y) * w + x] = 1;
    while (!pending.empty()) {
        auto [px, py] = pending.back();
        pending.pop_back();
        at(px, py) = fill;
        mark(px, py);
        const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (auto [nx, ny] : neighbours) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            uint8_t& mark = seen[static_cast<size_t>(ny) * w + nx];
            if (mark || !inside(at(nx, ny)))
                continue;
            mark = 1;
            pending.emplace_back(nx, ny);
        }
    }
}

void Canvas::copy_from(const QImage& source, Rect from, Rect to, const QRgb* transparent)
{
    const int dw = to.right - to.left, dh = to.bottom - to.top;
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    const QRgb pattern = to_rgb(brush_colour);
    // Each destination pixel takes the source pixel under its centre; negative
    // extents mirror, as stretching does on Windows.
    for (int j = 0; j < std::abs(dh); ++j) {
        const int dy = to.top + (dh > 0 ? j : -j - 1);
        if (dy < 0 || dy >= m_image.height())
            continue;
        const int sy = from.top + static_cast<int>(std::floor((j + 0.5) * sh / std::abs(dh)));
        QRgb* line = reinterpret_cast<QRgb*>(m_image.scanLine(dy));
        for (int i = 0; i < std::abs(dw); ++i) {
            const int dx = to.left + (dw > 0 ? i : -i - 1);
            if (dx < 0 || dx >= m_image.width())
                continue;
            const int sx = from.left + static_cast<int>(std::floor((i + 0.5) * sw / std::abs(dw)));
            QRgb s = 0xFF000000;
            if (sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height())
                s = source.pixel(sx, sy);
            if (transparent && (s & kRgbMask) == (*transparent & kRgbMask))
                continue;
            line[dx] = apply_raster_operation(copy_mode, pattern, s, line[dx]);
            mark(dx, dy);
        }
    }
}

int Canvas::text_width(const QString& text) const { return QFontMetrics(font.qfont()).horizontalAdvance(text); }

int Canvas::text_height(const QString&) const { return QFontMetrics(font.qfont()).height(); }

}
