// The Qt layer through its backend interface: bitmaps and their files, window
// shapes, painting and the events that input raises.
#include "ui/qt/bmp_codec.hpp"
#include "ui/qt/colors.hpp"
#include "ui/qt/key_codes.hpp"
#include "ui/qt/qt_backend.hpp"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace basalt::ui {
namespace {

// Shared by all tests; kGreen is also the colour RecordingSink paints in its paint handler.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

// Records the events in the order they came, one line each.
class RecordingSink : public EventSink {
public:
    // Each entry is the event name, the sender as kind:index, then its arguments separated by
    // spaces, with the coordinates joined as x,y.
    std::vector<std::string> events;
    int close_action = -1; // -1: keep the action the window proposes

    // Formats the sender as kind:index, e.g. "30:0" as the form tests expect for form 0.
    static std::string who(ObjectRef o) { return std::to_string(o.kind) + ":" + std::to_string(o.index); }
    void click(ObjectRef s) override { events.push_back("click " + who(s)); }
    void resize(ObjectRef s) override { events.push_back("resize " + who(s)); }
    // Records the action the window proposes, then answers with it unless close_action is 0 or
    // more, which lets a test keep or force the close.
    int close(ObjectRef s, int action) override
    {
        events.push_back("close " + who(s) + " " + std::to_string(action));
        return close_action < 0 ? action : close_action;
    }
    void mouse_down(ObjectRef s, int b, int shift, int x, int y) override
    {
        events.push_back("down " + who(s) + " " + std::to_string(b) + " " + std::to_string(shift) + " " +
                         std::to_string(x) + "," + std::to_string(y));
    }
    void mouse_move(ObjectRef s, int shift, int x, int y) override
    {
        events.push_back("move " + who(s) + " " + std::to_string(shift) + " " + std::to_string(x) + "," +
                         std::to_string(y));
    }
    void mouse_up(ObjectRef s, int b, int shift, int x, int y) override
    {
        events.push_back("up " + who(s) + " " + std::to_string(b) + " " + std::to_string(shift) + " " +
                         std::to_string(x) + "," + std::to_string(y));
    }
    void key_press(ObjectRef s, int c) override { events.push_back("press " + who(s) + " " + std::to_string(c)); }
    void key_down(ObjectRef s, int k, int shift) override
    {
        events.push_back("keydown " + who(s) + " " + std::to_string(k) + " " + std::to_string(shift));
    }
    void key_up(ObjectRef s, int k, int shift) override
    {
        events.push_back("keyup " + who(s) + " " + std::to_string(k) + " " + std::to_string(shift));
    }
    void show(ObjectRef s) override { events.push_back("show " + who(s)); }
    // Besides recording, it fills a 4 × 4 green square at the sender's origin when a backend is
    // attached, so a test can see that the handler drew after the erase.
    void paint(ObjectRef s) override
    {
        events.push_back("paint " + who(s));
        if (backend)
            backend->fill_rect(s, {0, 0, 4, 4}, kGreen);
    }
    // Set only by tests that check painting; while it is null the sink just records.
    Backend* backend = nullptr;
};

bool contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Each format is set, one pixel drawn, the data saved, reloaded and saved again; the second save
// must match the first byte for byte, and the pixel must survive.
TEST(Bitmap, FilesRoundTripByteForByte)
{
    QtBackend backend;
    backend.create(kBitmap, 0);
    for (int format : {1, 2, 3, 4, 6, 7}) {
        backend.set({kBitmap, 0}, Property::Width, 5);
        backend.set({kBitmap, 0}, Property::Height, 3);
        backend.set({kBitmap, 0}, Property::PixelFormat, format);
        // Format 1 draws 0 rather than red because red would be stored as the nearest palette
        // colour, 0, and the pixel check would fail.
        backend.set_pixel({kBitmap, 0}, 1, 1, format == 1 ? 0 : kRed);
        const std::string first = backend.save_bitmap_data(0);
        backend.load_bitmap_data(0, first);
        EXPECT_EQ(backend.get({kBitmap, 0}, Property::PixelFormat), format == 5 ? 4 : format);
        EXPECT_EQ(backend.save_bitmap_data(0), first) << "pixel format " << format;
        EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 1, 1), format == 1 ? 0 : kRed) << "pixel format " << format;
    }
}

// Drawing on a bitmap of 1, 4 or 8 bits stores the nearest colour of its
// palette, as it is written; a deeper one keeps the colour.
TEST(Bitmap, PaletteBitmapsStoreTheNearestPaletteColour)
{
    struct Row {
        int format;
        uint32_t drawn, stored;
    };
    // Each row draws one colour and gives the colour expected back; e.g. format 1 turns 0xC0C0C0
    // into white, and format 6 keeps 0x123456 exactly.
    const Row rows[] = {
        {1, kRed, 0},                 // nearer black than white
        {1, 0xC0C0C0, kWhite},
        {2, 0x0000F0, kRed},          // bright red of the 16 colours
        {2, 0x7F7F7F, 0x808080},
        {3, 0x0A0A0A, 0x080808},      // the first gray after the colour cube
        {3, 0x3060D0, 0x3366CC},      // the colour cube
        {6, 0x123456, 0x123456},
    };
    QtBackend backend;
    backend.create(kBitmap, 0);
    const ObjectRef bmp{kBitmap, 0};
    for (const Row& row : rows) {
        backend.set(bmp, Property::Width, 4);
        backend.set(bmp, Property::Height, 4);
        backend.set(bmp, Property::PixelFormat, row.format);
        // Both a single pixel and a filled rectangle must go through the palette mapping, checked
        // at (1,1) and (3,3).
        backend.set_pixel(bmp, 1, 1, row.drawn);
        backend.fill_rect(bmp, {2, 2, 4, 4}, row.drawn);
        EXPECT_EQ(backend.get_pixel(bmp, 1, 1), row.stored) << "format " << row.format << " pixel";
        EXPECT_EQ(backend.get_pixel(bmp, 3, 3), row.stored) << "format " << row.format << " fill";
        // Returning to format 6 after each row means the next row's format change starts from a
        // bitmap that keeps colours as drawn.
        backend.set(bmp, Property::PixelFormat, 6);
    }
    // Making a bitmap shallower maps what it holds.
    backend.set(bmp, Property::PixelFormat, 6);
    backend.set_pixel(bmp, 0, 0, 0x0000F0);
    backend.set(bmp, Property::PixelFormat, 2);
    // 0x0000F0 becomes kRed, as in the format 2 row.
    EXPECT_EQ(backend.get_pixel(bmp, 0, 0), kRed);
}

TEST(Bitmap, KeepsTheHeaderFieldsOfAForeignFile)
{
    // A 2 × 1 24-bit file with resolution fields and an image size of 0, as
    // some programs write them.
    const unsigned char bytes[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                   1, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
    // Held as a std::string of the exact bytes so the saved data can be compared with it directly.
    const std::string file(reinterpret_cast<const char*>(bytes), sizeof bytes);
    QtBackend backend;
    backend.create(kBitmap, 0);
    backend.load_bitmap_data(0, file);
    EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 0, 0), kRed);
    EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 1, 0), kBlue);
    // Loading this 24-bit file sets pixel format 6, and saving it must give back the same bytes,
    // header fields included.
    EXPECT_EQ(backend.get({kBitmap, 0}, Property::PixelFormat), 6);
    EXPECT_EQ(backend.save_bitmap_data(0), file);
}

TEST(Bitmap, RotateSamplesAsSpecifiedAndDrawsBack)
{
    QtBackend backend;
    backend.create(kBitmap, 0);
    backend.set({kBitmap, 0}, Property::Width, 4);
    backend.set({kBitmap, 0}, Property::Height, 2);
    backend.fill_rect({kBitmap, 0}, {0, 0, 4, 2}, kWhite);
    backend.set_pixel({kBitmap, 0}, 0, 0, kRed);
    backend.set_pixel({kBitmap, 0}, 3, 1, kBlue);
    // Half a turn about (x 1.5, y 0.5) swaps the corners.
    backend.rotate({kBitmap, 0}, 180, 0.5, 1.5);
    EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 3, 1), kRed);
    EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 0, 0), kBlue);
    // A pixel that is neither corner keeps the white fill.
    EXPECT_EQ(backend.get_pixel({kBitmap, 0}, 1, 0), kWhite);
}

TEST(Bitmap, TransparentColourFollowsTheBottomLeftPixel)
{
    QtBackend backend;
    backend.create(kBitmap, 0);
    backend.set({kBitmap, 0}, Property::Width, 3);
    backend.set({kBitmap, 0}, Property::Height, 3);
    // (0,2) is the bottom-left pixel of the 3 × 3 bitmap.
    backend.set_pixel({kBitmap, 0}, 0, 2, kGreen);
    // While no colour has been set, the value read back carries 0x02000000 above the green of that
    // pixel.
    EXPECT_EQ(backend.get({kBitmap, 0}, Property::TransparentColor), 0x0200FF00);
    // Setting a colour explicitly switches TransparentMode to 1, and the colour then reads back
    // without the high byte.
    backend.set({kBitmap, 0}, Property::TransparentColor, kRed);
    EXPECT_EQ(backend.get({kBitmap, 0}, Property::TransparentMode), 1);
    EXPECT_EQ(backend.get({kBitmap, 0}, Property::TransparentColor), kRed);
}

TEST(Region, RunsReachOneColumnPastTheirLastPixel)
{
    QtBackend backend;
    backend.create(kForm, 0);
    BitmapObject& picture = backend.bitmap(kSharedBitmap);
    // A 12 × 8 white picture in the shared bitmap; white is passed below as the colour to leave
    // out of the shape.
    picture.canvas.resize(12, 8, qRgb(255, 255, 255));
    picture.canvas.pixel(7, 5, kRed);
    backend.set_region_from_shared_bitmap(0, kWhite);
    // The lone red pixel at (7,5) gives a run of width 2, reaching one column past the pixel.
    EXPECT_EQ(backend.form(0).shape, QRegion(7, 5, 2, 1));
    picture.canvas.clear(qRgb(255, 0, 0));
    backend.set_region_from_shared_bitmap(0, kWhite);
    // A fully red canvas gives a bounding width of 13 for a 12-wide picture, again one past the
    // last column.
    EXPECT_EQ(backend.form(0).shape.boundingRect(), QRect(0, 0, 13, 8));
    picture.canvas.clear(qRgb(255, 255, 255));
    backend.set_region_from_shared_bitmap(0, kWhite);
    // With every pixel the excluded white, the shape is empty.
    EXPECT_TRUE(backend.form(0).shape.isEmpty());
}

TEST(Form, PaintErasesToTheColourThenRunsOnPaint)
{
    QtBackend backend;
    RecordingSink sink;
    sink.backend = &backend;
    backend.set_event_sink(&sink);
    backend.create(kForm, 0);
    backend.create(kPaintBox, 0);
    backend.set({kForm, 0}, Property::Color, kBlue);
    backend.set({kForm, 0}, Property::ClientWidth, 60);
    backend.set({kForm, 0}, Property::ClientHeight, 40);
    // set_parent takes the paint box first and the form second, here paint box 0 on form 0.
    backend.set_parent(0, 0);
    backend.set({kPaintBox, 0}, Property::Left, 20);
    backend.set({kPaintBox, 0}, Property::Width, 10);
    backend.set({kPaintBox, 0}, Property::Height, 10);
    // The pixel lies outside the paint box, which starts at x 20, so only the form's erase can
    // overwrite it.
    backend.set_pixel({kForm, 0}, 10, 10, kRed); // drawn before the first paint: erased by it
    backend.show(0);
    backend.process_messages();
    // Both the form and the paint box get a paint event, with kinds 30 and 50 in the recorded
    // strings.
    EXPECT_TRUE(contains(sink.events, "paint 30:0"));
    EXPECT_TRUE(contains(sink.events, "paint 50:0"));
    EXPECT_EQ(backend.get_pixel({kForm, 0}, 10, 10), kBlue);
    // (3,3) lies inside the green square the sink paints, so painting ran after the erase.
    EXPECT_EQ(backend.get_pixel({kForm, 0}, 3, 3), kGreen);
    EXPECT_EQ(backend.get_pixel({kPaintBox, 0}, 3, 3), kGreen);
    EXPECT_EQ(backend.get_pixel({kPaintBox, 0}, 5, 5), kBlue); // the paint box takes the form's colour
    // Drawing outside OnPaint stays until the next paint.
    sink.events.clear();
    backend.set_pixel({kForm, 0}, 10, 10, kRed);
    backend.process_messages();
    // Drawing alone raises no paint event, so the red pixel stays.
    EXPECT_FALSE(contains(sink.events, "paint 30:0"));
    EXPECT_EQ(backend.get_pixel({kForm, 0}, 10, 10), kRed);
    // repaint erases to the form colour again, overwriting the red pixel.
    backend.repaint({kForm, 0});
    backend.process_messages();
    EXPECT_EQ(backend.get_pixel({kForm, 0}, 10, 10), kBlue);
    // The sink is destroyed before the backend, in reverse order of declaration, so the pointer is
    // cleared first to leave the backend holding no destroyed sink.
    backend.set_event_sink(nullptr);
}

// A form whose paint boxes lie beyond its client area shows scroll bars
// (AutoScroll is on by default): they narrow the client area and scroll the
// paint boxes; with AutoScroll off they go away.
TEST(Form, AutoScrollShowsScrollBarsAndScrolls)
{
    QtBackend backend;
    backend.create(kForm, 0);
    backend.create(kPaintBox, 0);
    const ObjectRef form{kForm, 0}, box{kPaintBox, 0};
    backend.set(form, Property::ClientWidth, 200);
    backend.set(form, Property::ClientHeight, 100);
    backend.set_parent(0, 0);
    backend.set(box, Property::Color, kRed);
    backend.set(box, Property::Left, 250);
    backend.set(box, Property::Top, 10);
    backend.set(box, Property::Width, 50);
    backend.set(box, Property::Height, 50);
    backend.show(0);
    backend.process_messages();
    FormObject& f = backend.form(0);
    ASSERT_TRUE(f.horizontal_bar->isVisible());
    EXPECT_FALSE(f.vertical_bar->isVisible());
    const int bar = f.horizontal_bar->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(backend.get(form, Property::ClientWidth), 200);
    // The horizontal bar takes its height off the client height, so 100 becomes 100 - bar while
    // the width stays 200.
    EXPECT_EQ(backend.get(form, Property::ClientHeight), 100 - bar);
    EXPECT_EQ(f.canvas.height(), 100 - bar);
    // The maximum is the overflow: the box's right edge, 250 + 50 = 300, less the client width of
    // 200, gives 100.
    EXPECT_EQ(f.horizontal_bar->maximum(), 100); // the box ends at 300

    // Scrolled to the end, the box shows at the right edge of the client area;
    // the program's coordinates of the box stay.
    f.horizontal_bar->setValue(f.horizontal_bar->maximum());
    backend.process_messages();
    QImage shot = f.window->grab().toImage();
    // Scrolled by 100, the box at 250..300 shows at 150..200, so x 175 is red and x 140 is not.
    EXPECT_EQ(from_rgb(shot.pixel(175, 30)), kRed);
    EXPECT_NE(from_rgb(shot.pixel(140, 30)), kRed);
    EXPECT_EQ(backend.get(box, Property::Left), 250);
    // The wheel over the form scrolls it back.
    const QPointF at(50, 50);
    // A wheel notch of 120 upward while only the horizontal bar shows must lower that bar's value.
    QWheelEvent wheel(at, f.window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.window.get(), &wheel);
    EXPECT_LT(f.horizontal_bar->value(), 100);

    // A box below the client area brings the vertical bar as well.
    backend.set(box, Property::Top, 120);
    EXPECT_TRUE(f.vertical_bar->isVisible());
    EXPECT_EQ(backend.get(form, Property::ClientWidth), 200 - f.vertical_bar->width());

    backend.set(form, Property::AutoScroll, 0);
    EXPECT_FALSE(f.horizontal_bar->isVisible());
    EXPECT_FALSE(f.vertical_bar->isVisible());
    EXPECT_EQ(backend.get(form, Property::ClientHeight), 100);
    // With AutoScroll off no scroll offset applies, so the widget sits at the program's
    // coordinates 250,120.
    EXPECT_EQ(backend.paint_box(0).widget->geometry().topLeft(), QPoint(250, 120));
    // A box that fits needs no bar.
    backend.set(form, Property::AutoScroll, 1);
    // At 100..150 across and 10..60 down, the box fits inside 200 × 100.
    backend.set(box, Property::Left, 100);
    backend.set(box, Property::Top, 10);
    EXPECT_FALSE(f.horizontal_bar->isVisible());
    EXPECT_FALSE(f.vertical_bar->isVisible());
}

TEST(Form, InputBecomesEvents)
{
    QtBackend backend;
    RecordingSink sink;
    backend.set_event_sink(&sink);
    backend.create(kForm, 1);
    backend.create(kPaintBox, 0);
    backend.set({kForm, 1}, Property::ClientWidth, 200);
    backend.set({kForm, 1}, Property::ClientHeight, 100);
    backend.set_parent(0, 1);
    // Left 100 keeps the box clear of the points 5,6 and 7,8 where the form cases click.
    backend.set({kPaintBox, 0}, Property::Left, 100);
    backend.show(1);
    backend.process_messages();
    QWidget* window = backend.form(1).window.get();
    struct Case {
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // In the expected strings, Alt gives shift 16, Ctrl with Shift 257 and Shift 256; the left
    // button gives 0, the right 1 and the middle 2.
    const std::vector<Case> cases = {
        {[&] { QTest::mousePress(window, Qt::RightButton, Qt::AltModifier, QPoint(5, 6)); },
         {"down 30:1 1 16 5,6"}},
        {[&] { QTest::mouseRelease(window, Qt::RightButton, Qt::AltModifier, QPoint(5, 6)); },
         {"up 30:1 1 16 5,6"}},
        {[&] { QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(7, 8)); },
         {"down 30:1 0 257 7,8", "up 30:1 0 257 7,8", "click 30:1"}},
        {[&] { QTest::mouseClick(backend.paint_box(0).widget.get(), Qt::MiddleButton, {}, QPoint(3, 4)); },
         {"down 50:0 2 0 3,4", "up 50:0 2 0 3,4"}},
        {[&] { QTest::keyClick(window, Qt::Key_A); }, {"keydown 30:1 65 0", "press 30:1 97", "keyup 30:1 65 0"}},
        {[&] { QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier); },
         {"keydown 30:1 16 256", "keydown 30:1 37 256", "keyup 30:1 37 256", "keyup 30:1 16 0"}},
        {[&] { QTest::keyClick(window, Qt::Key_F5); }, {"keydown 30:1 116 0", "keyup 30:1 116 0"}},
        {[&] { QTest::keyClick(window, Qt::Key_Return); },
         {"keydown 30:1 13 0", "press 30:1 13", "keyup 30:1 13 0"}},
    };
    // The list is cleared before each case, so each case expects only the events its own input
    // raises, in order.
    for (const auto& test : cases) {
        sink.events.clear();
        test.act();
        EXPECT_EQ(sink.events, test.expected);
    }
    sink.events.clear();
    // A move sent directly with no button or modifier held gives shift 0.
    QMouseEvent move(QEvent::MouseMove, QPointF(9, 10), window->mapToGlobal(QPointF(9, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    EXPECT_EQ(sink.events, std::vector<std::string>{"move 30:1 0 9,10"});
    backend.set_event_sink(nullptr);
}

TEST(Form, CloseFollowsTheAction)
{
    QtBackend backend;
    RecordingSink sink;
    backend.set_event_sink(&sink);
    backend.create(kForm, 0);
    backend.show(0);
    // An answer of 0 keeps the form visible; answering 1 hides it.
    sink.close_action = 0;
    backend.close(0);
    EXPECT_TRUE(backend.get({kForm, 0}, Property::Visible));
    sink.close_action = 1;
    backend.close(0);
    EXPECT_FALSE(backend.get({kForm, 0}, Property::Visible));
    // The recorded action is the one the window proposed, here 1, not the sink's answer.
    EXPECT_EQ(sink.events.back(), "close 30:0 1");
    backend.set_event_sink(nullptr);
}

TEST(KeyCodes, QtKeysAsVirtualKeys)
{
    const std::pair<int, int> rows[] = {
        {Qt::Key_A, 0x41},     {Qt::Key_Z, 0x5A},      {Qt::Key_0, 0x30},        {Qt::Key_F1, 0x70},
        {Qt::Key_F12, 0x7B},   {Qt::Key_Left, 0x25},   {Qt::Key_Down, 0x28},     {Qt::Key_Escape, 0x1B},
        {Qt::Key_Space, 0x20}, {Qt::Key_Delete, 0x2E}, {Qt::Key_Insert, 0x2D},    {Qt::Key_PageUp, 0x21},
        {Qt::Key_Home, 0x24},  {Qt::Key_Shift, 0x10},  {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},
        {Qt::Key_Comma, 0xBC}, {Qt::Key_Exclam, 0x31}, {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},
    };
    // Letter, digit and function keys map to consecutive codes, and Key_Exclam gives 0x31, one
    // past Key_0's 0x30.
    for (auto [qt, vk] : rows)
        EXPECT_EQ(virtual_key(qt, false), vk) << qt;
    // With the second argument true, Key_5 maps to 0x65 instead of 0x35, and Key_Plus maps to
    // 0x6B.
    EXPECT_EQ(virtual_key(Qt::Key_5, true), 0x65);
    EXPECT_EQ(virtual_key(Qt::Key_Plus, true), 0x6B);
}

}
}
