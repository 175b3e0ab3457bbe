// Canvas operations as tables: each case draws on a white 20 × 20 canvas and
// names the pixels it must set and the pixels it must leave alone.
#include "ui/qt/canvas.hpp"
#include "ui/qt/colors.hpp"
#include "ui/qt/qt_backend.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace basalt::ui {
namespace {

// Colours are in 0x00BBGGRR order, the form pixel() reads back, so red is the low byte and blue
// the high byte, while white has all three channels set.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0;

// One pixel a case checks after drawing, and the colour it must hold there.
struct PixelExpectation {
    int x, y;
    uint32_t colour;
};

// A table row: draw runs on a fresh canvas, then every listed pixel is compared, so each case
// names both pixels it must set and nearby pixels it must leave white.
struct CanvasCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    std::vector<PixelExpectation> pixels;
};

// A new canvas per case keeps pen mode, brush style and colours from one case out of the next.
Canvas white_canvas()
{
    Canvas c;
    // The fill colour is given as a Qt RGB value, yet the tests read it back as kWhite, so the
    // canvas converts between the two forms.
    c.resize(20, 20, qRgb(255, 255, 255));
    return c;
}

TEST(Canvas, OperationsSetExactlyTheirPixels)
{
    const std::vector<CanvasCase> cases = {
        {"fill excludes the right column and the bottom row",
         [](Canvas& c) { c.brush_colour = kRed; c.fill_rect({2, 2, 5, 5}); },
         {{2, 2, kRed}, {4, 4, kRed}, {5, 4, kWhite}, {4, 5, kWhite}, {1, 2, kWhite}}},
        {"frame is one pixel inside the same bounds",
         [](Canvas& c) { c.brush_colour = kRed; c.frame_rect({2, 2, 6, 6}); },
         {{2, 2, kRed}, {5, 2, kRed}, {2, 5, kRed}, {5, 5, kRed}, {3, 3, kWhite}, {6, 2, kWhite}, {2, 6, kWhite}}},
        {"a clear brush fills nothing",
         [](Canvas& c) { c.brush_style = BrushStyle::Clear; c.brush_colour = kRed; c.fill_rect({0, 0, 5, 5}); },
         {{0, 0, kWhite}, {4, 4, kWhite}}},
        {"a line leaves out its last point",
         [](Canvas& c) { c.pen_colour = kBlue; c.line_to_exclusive(0, 0, 5, 0); },
         {{0, 0, kBlue}, {4, 0, kBlue}, {5, 0, kWhite}}},
        {"a diagonal line steps on both axes",
         [](Canvas& c) { c.pen_colour = kBlue; c.line_to_exclusive(0, 0, 4, 4); },
         {{0, 0, kBlue}, {1, 1, kBlue}, {3, 3, kBlue}, {4, 4, kWhite}, {1, 0, kWhite}}},
        {"xor twice restores the pixels",
         [](Canvas& c) {
             // Pen mode 14 is the one the case name calls xor. The same line drawn twice brings
             // each of its pixels back to white, which holds only if a line writes each pixel
             // once.
             c.pen_mode = 14;
             c.pen_colour = kRed;
             c.line_to_exclusive(0, 3, 10, 3);
             c.line_to_exclusive(0, 3, 10, 3);
         },
         {{0, 3, kWhite}, {9, 3, kWhite}}},
        {"not inverts the destination",
         [](Canvas& c) { c.pen_mode = 3; c.line_to_exclusive(0, 3, 3, 3); },
         {{0, 3, kBlack}, {2, 3, kBlack}, {3, 3, kWhite}}},
        {"ellipse inscribed in the bounds less the last column and row",
         [](Canvas& c) { c.pen_colour = kBlue; c.brush_colour = kRed; c.ellipse({0, 0, 11, 11}); },
         {{0, 5, kBlue}, {10, 5, kBlue}, {5, 0, kBlue}, {5, 10, kBlue}, {5, 5, kRed}, {11, 5, kWhite},
          {5, 11, kWhite}, {0, 0, kWhite}}},
        {"ellipse with a clear brush draws only the outline",
         [](Canvas& c) { c.pen_colour = kBlue; c.brush_style = BrushStyle::Clear; c.ellipse({0, 0, 11, 11}); },
         {{0, 5, kBlue}, {5, 5, kWhite}}},
        {"surface fill stays inside a frame",
         [](Canvas& c) {
             // frame_rect draws in the brush colour. The bounds {2, 2, 8, 8} put the black border
             // on rows and columns 2 and 7, so white pixels 3 to 6 remain inside.
             c.brush_colour = kBlack;
             c.frame_rect({2, 2, 8, 8});
             c.brush_colour = kRed;
             // Surface fills the region of connected pixels of the given colour that contains the
             // start point. The black frame stops it at (7, 7), so (8, 8) outside stays white.
             c.flood_fill(4, 4, kWhite, FillRule::Surface);
         },
         {{3, 3, kRed}, {6, 6, kRed}, {2, 2, kBlack}, {7, 7, kBlack}, {1, 1, kWhite}, {8, 8, kWhite}}},
        {"surface fill from a pixel of another colour does nothing",
         [](Canvas& c) { c.brush_colour = kRed; c.flood_fill(4, 4, kBlue, FillRule::Surface); },
         {{4, 4, kWhite}}},
        {"surface fill with the surface colour itself ends",
         [](Canvas& c) { c.brush_colour = kWhite; c.flood_fill(4, 4, kWhite, FillRule::Surface); },
         {{4, 4, kWhite}}},
        {"border fill stops at the border colour",
         [](Canvas& c) {
             // Border fills outward until it meets the given colour, here the frame's black. The
             // pixel at (1, 1) outside the frame is checked to stay white.
             c.brush_colour = kBlack;
             c.frame_rect({2, 2, 8, 8});
             c.brush_colour = kBlue;
             c.flood_fill(4, 4, kBlack, FillRule::Border);
         },
         {{4, 4, kBlue}, {2, 2, kBlack}, {1, 1, kWhite}}},
        {"system colours resolve through the palette",
         [](Canvas& c) { c.pixel(1, 1, 0x80000005); },
         {{1, 1, from_rgb(to_rgb(0x80000005))}}},
        {"pixels outside the canvas are ignored",
         [](Canvas& c) { c.pixel(-1, 0, kRed); c.pixel(20, 0, kRed); },
         {{0, 0, kWhite}, {19, 0, kWhite}}},
    };
    // Each case runs on its own canvas, so one failing case leaves the others' results unaffected.
    for (const auto& test : cases) {
        Canvas canvas = white_canvas();
        test.draw(canvas);
        // The message names the case and the coordinate, because a single loop runs all cases.
        for (const auto& p : test.pixels)
            EXPECT_EQ(canvas.pixel(p.x, p.y), p.colour) << test.name << " at (" << p.x << ", " << p.y << ")";
    }
}

// The top-left corner of a canvas as text, one string per row: '.' white,
// 'o' the pen (blue), '#' the brush (red), '?' anything else.
std::vector<std::string> picture(const Canvas& c, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = c.pixel(x, y);
            // Any colour outside the three known ones shows as '?', so a stray shade can never
            // pass for white.
            row += p == kWhite ? '.' : p == kBlue ? 'o' : p == kRed ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A shape case is compared as a whole picture; the expected rows also set its width and height.
struct ShapeCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    std::vector<std::string> expected;
};

// Lines, ellipses and rounded rectangles pixel for pixel as the Windows
// graphics layer rasterises them: lines without their last point, half-way
// points toward the smaller coordinate whichever way the line runs; ellipses
// inscribed in the bounds less the right column and bottom row, symmetric,
// the outline in the pen and the inside in the brush.
TEST(Canvas, ShapesPixelForPixel)
{
    // Each helper captures its arguments by value, so the returned lambda still holds them after
    // the helper's call has ended.
    auto line = [](int x1, int y1, int x2, int y2) {
        return [=](Canvas& c) { c.pen_colour = kBlue; c.line_to_exclusive(x1, y1, x2, y2); };
    };
    auto ellipse = [](Rect r) {
        return [=](Canvas& c) { c.pen_colour = kBlue; c.brush_colour = kRed; c.ellipse(r); };
    };
    auto round_rect = [](Rect r, int w, int h) {
        return [=](Canvas& c) { c.pen_colour = kBlue; c.brush_colour = kRed; c.round_rect(r, w, h); };
    };
    // Rows include one column and one row past the shape, to prove nothing is drawn there. Worked
    // tie: from (0, 0) to (4, 2), x = 1 lies at y = 0.5 and goes to row 0; reversed, x = 3 lies at
    // y = 1.5 and goes to row 1. In both directions the half-way point takes the smaller y, and
    // the start point is drawn while the end point is not.
    const std::vector<ShapeCase> cases = {
        {"shallow line, ties down", line(0, 0, 4, 2), {"oo....", "..oo..", "......"}},
        {"the same line reversed", line(4, 2, 0, 0), {".o....", "..oo..", "....o."}},
        {"steep line, ties left", line(0, 0, 2, 4), {"o..", "o..", ".o.", ".o.", "..."}},
        {"the same line reversed", line(2, 4, 0, 0), {"...", "o..", ".o.", ".o.", "..o"}},
        {"rising line", line(0, 2, 4, 0), {"...o..", ".oo...", "o....."}},
        {"the same line reversed", line(4, 0, 0, 2), {"...oo.", ".oo...", "......"}},
        {"no tie: nearest pixel", line(0, 0, 3, 1), {"oo..", "..o.", "...."}},
        {"a line far beyond the canvas", line(-1000000000, 1, 1000000000, 1), {"......", "oooooo", "......"}},
        {"ellipse 5 x 5", ellipse({0, 0, 5, 5}), {".ooo..", "o###o.", "o###o.", "o###o.", ".ooo..", "......"}},
        {"ellipse 4 x 4", ellipse({0, 0, 4, 4}), {".oo..", "o##o.", "o##o.", ".oo..", "....."}},
        {"ellipse 3 x 3", ellipse({0, 0, 3, 3}), {".o..", "o#o.", ".o..", "...."}},
        {"ellipse 7 x 4", ellipse({0, 0, 7, 4}), {".ooooo..", "o#####o.", "o#####o.", ".ooooo..", "........"}},
        {"ellipse 10 x 6", ellipse({0, 0, 10, 6}),
         {"..oooooo..", ".o######o.", "o########o", "o########o", ".o######o.", "..oooooo..", ".........."}},
        {"ellipse with its corners swapped", ellipse({5, 5, 0, 0}),
         {".ooo..", "o###o.", "o###o.", "o###o.", ".ooo..", "......"}},
        {"ellipse two pixels wide is all outline", ellipse({0, 0, 2, 3}), {"oo.", "oo.", "oo.", "..."}},
        {"ellipse with a clear brush",
         [](Canvas& c) { c.pen_colour = kBlue; c.brush_style = BrushStyle::Clear; c.ellipse({0, 0, 4, 4}); },
         {".oo..", "o..o.", "o..o.", ".oo..", "....."}},
        {"an empty ellipse draws nothing", ellipse({2, 2, 2, 6}), {"....", "...."}},
        {"rounded rectangle with 4 x 4 corners", round_rect({0, 0, 8, 6}, 4, 4),
         {".oooooo..", "o######o.", "o######o.", "o######o.", "o######o.", ".oooooo..", "........."}},
        {"rounded rectangle with 6 x 6 corners", round_rect({0, 0, 12, 8}, 6, 6),
         {"..oooooooo..", ".o########o.", "o##########o", "o##########o", "o##########o", "o##########o",
          ".o########o.", "..oooooooo.."}},
        {"rounded rectangle without corners is a rectangle", round_rect({0, 0, 6, 4}, 0, 0),
         {"oooooo.", "o####o.", "o####o.", "oooooo.", "......."}},
        {"corners larger than the rectangle make an ellipse", round_rect({0, 0, 5, 5}, 50, -50),
         {".ooo..", "o###o.", "o###o.", "o###o.", ".ooo..", "......"}},
        {"xor writes each pixel once: twice restores",
         [](Canvas& c) {
             // The xor mode is set for all four shapes. Each shape cancels its twin in any order,
             // so an all-white result shows that no shape writes any pixel twice, neither where
             // outline and fill meet nor where its pen meets its brush.
             c.pen_mode = 14;
             c.pen_colour = kBlue;
             c.brush_colour = kRed;
             c.ellipse({0, 0, 6, 6});
             c.round_rect({0, 0, 6, 6}, 3, 3);
             c.round_rect({0, 0, 6, 6}, 3, 3);
             c.ellipse({0, 0, 6, 6});
         },
         {"......", "......", "......", "......", "......", "......"}},
    };
    for (const auto& test : cases) {
        Canvas canvas = white_canvas();
        test.draw(canvas);
        // The picture's size comes from the expected rows: the first row gives the width and the
        // row count gives the height.
        const int width = static_cast<int>(test.expected[0].size()), height = static_cast<int>(test.expected.size());
        EXPECT_EQ(picture(canvas, width, height), test.expected) << test.name;
    }
}

TEST(Canvas, RasterOperationsOfTheCopyModes)
{
    // Source, destination and pattern have different bit patterns in every channel, so each
    // combination in the table gives a different result.
    const QRgb s = qRgb(0xF0, 0x0F, 0x33), d = qRgb(0x0F, 0xFF, 0x55), p = qRgb(0x12, 0x34, 0x56);
    struct Row {
        uint32_t rop;
        QRgb expected;
    };
    // Each expected value is computed with C++ bitwise operators on the same three inputs. Zero
    // and all-ones stand for the constant operations.
    const Row rows[] = {
        {0xCC0020, s},                                   // source copy
        {0x8800C6, s & d},                               // source and
        {0xEE0086, s | d},                               // source paint
        {0x660046, s ^ d},                               // source invert
        {0x330008, ~s},                                  // not source copy
        {0x550009, ~d},                                  // destination invert
        {0x42, 0},                                       // blackness
        {0xFF0062, 0xFFFFFF},                            // whiteness
        {0xF00021, p},                                   // pattern copy
        {0x440328, s & ~d},                              // source erase
        {0xC000CA, p & s},                               // merge copy
        {0xBB0226, ~s | d},                              // merge paint
    };
    // QRgb carries alpha in its top byte, and ~s or ~d set or clear it. Masking to 0xFFFFFF
    // compares only the colour channels.
    for (const auto& row : rows)
        EXPECT_EQ(apply_raster_operation(row.rop, p, s, d) & 0xFFFFFF, row.expected & 0xFFFFFF) << std::hex << row.rop;
}

TEST(Canvas, CopyStretchesAndMirrors)
{
    Canvas source = white_canvas();
    source.pixel(0, 0, kRed);
    source.pixel(1, 0, kBlue);
    Canvas target = white_canvas();
    // The rectangles read as left, top, right, bottom with the right and bottom edges excluded.
    // The 2 × 1 source maps onto 4 × 2, so each source pixel becomes a 2 × 2 block, and column 4
    // stays white.
    target.copy_from(source.image(), {0, 0, 2, 1}, {0, 0, 4, 2});
    EXPECT_EQ(target.pixel(0, 0), kRed);
    EXPECT_EQ(target.pixel(1, 1), kRed);
    EXPECT_EQ(target.pixel(2, 0), kBlue);
    EXPECT_EQ(target.pixel(3, 1), kBlue);
    EXPECT_EQ(target.pixel(4, 0), kWhite);
    Canvas mirrored = white_canvas();
    // A destination whose left edge (2) lies past its right edge (0) mirrors the copy
    // horizontally, so blue lands at x = 0 and red at x = 1.
    mirrored.copy_from(source.image(), {0, 0, 2, 1}, {2, 0, 0, 1});
    EXPECT_EQ(mirrored.pixel(0, 0), kBlue);
    EXPECT_EQ(mirrored.pixel(1, 0), kRed);
}

TEST(Canvas, TextExtentAndBackground)
{
    Canvas c = white_canvas();
    // A larger canvas leaves room for the text cell; it is refilled white.
    c.resize(100, 30, qRgb(255, 255, 255));
    const int width = c.text_width(QStringLiteral("Hi"));
    const int height = c.text_height(QStringLiteral("Hi"));
    // Only lower bounds are checked, because the exact extent depends on the font the platform
    // provides.
    EXPECT_GT(width, 4);
    EXPECT_GT(height, 8);
    // With an opaque background the brush colour fills the text cell behind black glyphs. The
    // corner pixel (width − 1, height − 1) is expected to be red, not white.
    c.brush_colour = kRed;
    c.font.colour = kBlack;
    c.text_out(0, 0, QStringLiteral("Hi"));
    // An opaque background covers the text's cell box, and no further.
    EXPECT_EQ(c.pixel(width - 1, height - 1), kRed);
    EXPECT_EQ(c.pixel(width, 0), kWhite);
    EXPECT_EQ(c.pixel(0, height), kWhite);
}

}
}
