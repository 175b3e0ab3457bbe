// A drawing surface with its pen, brush, font and copy mode, over an image.
// Forms, paint boxes and bitmaps each own one; what a program draws goes into
// the image, and windows copy their images to the screen.
//
// Rectangles follow the Windows graphics layer: fills and frames cover the
// columns left … right − 1 and the rows top … bottom − 1; ellipses and rounded
// rectangles are inscribed in that same area, rasterised here pixel by pixel
// (not by Qt's shapes) with the Windows rules. A line covers its first point
// but not its last (Line in the object layer sets the last pixel itself);
// where it passes half-way between two pixels it takes the one with the
// smaller coordinate, so a line and its reverse light the same pixels.
#pragma once

#include "ui/ui_backend.hpp"

#include <QFont>
#include <QImage>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace basalt::ui {

struct FontState {
    QString name = QStringLiteral("DejaVu Sans");
    int size = 8;
    int64_t colour = 0x80000008; // window text
    int charset = 1;             // default character set
    int pitch = 0;
    int style = 0;               // kBold | kItalic | kUnderline | kStrikeOut
    int64_t handle = 0;

    QFont qfont() const;
};

enum class PenStyle : uint8_t { Solid = 0, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class BrushStyle : uint8_t { Solid = 0, Clear = 1 };
enum class FillRule : uint8_t { Surface, Border };

class Canvas {
public:
    Canvas();

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }
    // New size; the pixels that stay keep their colour, new ones get `fill`.
    // The size is kept even while one side is 0 (Qt has no such image).
    void resize(int width, int height, QRgb fill);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // After the image was replaced as a whole.
    void adopt_image_size() { m_width = m_image.width(); m_height = m_image.height(); }
    void clear(QRgb fill)
    {
        m_image.fill(fill);
        mark(m_image.rect());
    }
    // The area written by drawing since the last call (empty when none).
    QRect take_dirty();

    int64_t pen_colour = 0;
    int pen_mode = 4; // copy
    PenStyle pen_style = PenStyle::Solid;
    int64_t brush_colour = 0xFFFFFF;
    BrushStyle brush_style = BrushStyle::Solid;
    FontState font;
    uint32_t copy_mode = 0xCC0020; // source copy

    // Drawing with the current state.
    void pixel(int x, int y, int64_t colour);
    uint32_t pixel(int x, int y) const; // 0x00BBGGRR; 0 outside
    void line_to_exclusive(int x1, int y1, int x2, int y2);
    void fill_rect(Rect r);
    void frame_rect(Rect r);
    void ellipse(Rect r);
    void round_rect(Rect r, int corner_width, int corner_height);
    void text_out(int x, int y, const QString& text);
    void text_rect(Rect clip, int x, int y, const QString& text);
    void flood_fill(int x, int y, int64_t colour, FillRule rule);
    // Copies a rectangle of the source image into a rectangle of this one,
    // stretched to fit, with the copy mode; `transparent` pixels of the source
    // (when given) are skipped.
    void copy_from(const QImage& source, Rect from, Rect to, const QRgb* transparent = nullptr);
    int text_width(const QString& text) const;
    int text_height(const QString& text) const;

private:
    void mark(int x, int y)
    {
        m_dirty_left = std::min(m_dirty_left, x);
        m_dirty_right = std::max(m_dirty_right, x);
        m_dirty_top = std::min(m_dirty_top, y);
        m_dirty_bottom = std::max(m_dirty_bottom, y);
    }
    void mark(const QRect& r)
    {
        if (r.isEmpty())
            return;
        mark(r.left(), r.top());
        mark(r.right(), r.bottom());
    }
    // Writes one pixel with the pen mode.
    void plot(int x, int y, QRgb colour);
    // The outline (pen) and inside (brush) of a rectangle with rounded
    // corners, each pixel written once with the pen mode; an ellipse is the
    // case whose corners take the whole size.
    void rounded_shape(Rect r, int64_t corner_width, int64_t corner_height);

    QImage m_image;
    int m_width = 0;
    int m_height = 0;
    int m_dirty_left = INT_MAX, m_dirty_top = INT_MAX, m_dirty_right = INT_MIN, m_dirty_bottom = INT_MIN;
};

// The 16 pen modes on one pixel: black, white, nop, not, copy, not copy,
// merge pen not, mask pen not, merge not pen, mask not pen, merge, not merge,
// mask, not mask, xor, not xor.
QRgb apply_pen_mode(int mode, QRgb pen, QRgb destination);
// A Win32 raster operation (its high word selects the boolean function of
// pattern, source and destination) on one pixel.
QRgb apply_raster_operation(uint32_t rop, QRgb pattern, QRgb source, QRgb destination);

}
