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
}

void Canvas::pixel(int x, int y, int64_t colour)
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = 0xFF000000 | to_rgb(colour);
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
}

void Canvas::line_to_exclusive(int x1, int y1, int x2, int y2)
{
    if (pen_style == PenStyle::Clear)
        return;
    const QRgb colour = to_rgb(pen_colour);
    // Bresenham's walk along the major axis; the end point is not drawn.
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int steps = x_major ? dx : dy;
    int error = (x_major ? dx : dy) / 2;
    int x = x1, y = y1;
    for (int i = 0; i < steps; ++i) {
        plot(x, y, colour);
        if (x_major) {
            x += sx;
            error -= dy;
            if (error < 0) {
                y += sy;
                error += dx;
            }
        } else {
            y += sy;
            error -= dx;
            if (error < 0) {
                x += sx;
                error += dy;
            }
        }
    }
}

void Canvas::fill_rect(Rect r)
{
    if (brush_style == BrushStyle::Clear)
        return;
    const QRgb colour = to_rgb(brush_colour);
    const QRect area = inner_rect(r).intersected(m_image.rect());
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

void Canvas::merge_layer(const QImage& layer)
{
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (qAlpha(from[x]) >= 128)
                to[x] = apply_pen_mode(pen_mode, from[x], to[x]);
    }
}

namespace {

// A painter for shapes: no antialiasing, a one-pixel pen, the brush.
void prepare(QPainter& painter, const Canvas& canvas)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (canvas.pen_style == PenStyle::Clear)
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(QColor(to_rgb(canvas.pen_colour)), 0));
    if (canvas.brush_style == BrushStyle::Clear)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(QColor(to_rgb(canvas.brush_colour)));
}

}

void Canvas::ellipse(Rect r)
{
    r = normalised(r);
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    QImage layer(m_image.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        prepare(painter, *this);
        painter.drawEllipse(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
    }
    merge_layer(layer);
}

void Canvas::round_rect(Rect r, int corner_width, int corner_height)
{
    r = normalised(r);
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    QImage layer(m_image.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        prepare(painter, *this);
        painter.drawRoundedRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1),
                                std::abs(corner_width) / 2.0, std::abs(corner_height) / 2.0, Qt::AbsoluteSize);
    }
    merge_layer(layer);
}

void Canvas::text_out(int x, int y, const QString& text)
{
    const QFont f = font.qfont();
    const QFontMetrics metrics(f);
    if (brush_style != BrushStyle::Clear)
        fill_rect(Rect{x, y, x + metrics.horizontalAdvance(text), y + metrics.height()});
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
        }
    }
}

int Canvas::text_width(const QString& text) const { return QFontMetrics(font.qfont()).horizontalAdvance(text); }

int Canvas::text_height(const QString&) const { return QFontMetrics(font.qfont()).height(); }

}
