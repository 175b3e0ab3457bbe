// The windowing layer as the object layer and the event bridge see it: forms,
// paint boxes, bitmaps and fonts addressed by (kind, index), their properties,
// the canvas operations with operands already read and rounded, and the
// message pump. No Qt type appears here: the Qt implementation lives in a
// module of its own (libbasalt_ui.so) that is loaded on first use, so that a
// console program never loads or starts Qt.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace basalt::ui {

inline constexpr uint8_t kForm = 30;
inline constexpr uint8_t kFont = 34;
inline constexpr uint8_t kPaintBox = 50;
inline constexpr uint8_t kBitmap = 66;

// The scratch bitmap that pictures load into when no bitmap object is named.
inline constexpr int32_t kSharedBitmap = -1;

// An object of the layer. For font properties, a form, paint box or bitmap
// stands for its own font (a bitmap's: its canvas's).
struct ObjectRef {
    uint8_t kind = 0;
    int32_t index = 0;
};

// A rectangle as the program gives it: left, top, right, bottom.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class Property : uint8_t {
    Left, Top, Width, Height, ClientWidth, ClientHeight, Color,
    BorderStyle, FormStyle, WindowState, BorderIcons, Position, TileMode,
    Enabled, Visible, ShowHint, Cursor, AutoScroll, KeyPreview, ModalResult, Align,
    MdiChildCount, WindowHandle, CanvasHandle, CopyMode,
    // Bitmaps.
    Empty, Monochrome, PixelFormat, Transparent, TransparentColor, TransparentMode,
    // Fonts.
    FontColor, FontSize, FontCharset, FontPitch, FontStyle, FontHandle,
};

enum class TextProperty : uint8_t { Caption, Hint, FontName };

// Bits of FontStyle.
inline constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;

// Where an event bridge receives what the windows raise. Coordinates are
// client pixels of the control, shift is the ShiftCode (256 Shift, 16 Alt,
// 1 Ctrl), button 0 left, 1 right, 2 middle.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void click(ObjectRef sender) = 0;
    virtual void resize(ObjectRef sender) = 0;
    // Returns the close action: 0 none, 1 hide, 2 free, 3 minimise.
    virtual int close(ObjectRef sender, int action) = 0;
    virtual void mouse_down(ObjectRef sender, int button, int shift, int x, int y) = 0;
    virtual void mouse_move(ObjectRef sender, int shift, int x, int y) = 0;
    virtual void mouse_up(ObjectRef sender, int button, int shift, int x, int y) = 0;
    virtual void key_press(ObjectRef sender, int character) = 0;
    virtual void key_down(ObjectRef sender, int key, int shift) = 0;
    virtual void key_up(ObjectRef sender, int key, int shift) = 0;
    virtual void show(ObjectRef sender) = 0;
    virtual void paint(ObjectRef sender) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual void set_event_sink(EventSink* sink) = 0;

    // Makes objects 0 … index of the kind exist (creation defaults applied).
    virtual void create(uint8_t kind, int32_t index) = 0;
    virtual int32_t count(uint8_t kind) const = 0;

    virtual int64_t get(ObjectRef object, Property property) = 0;
    virtual void set(ObjectRef object, Property property, int64_t value) = 0;
    virtual std::string get_text(ObjectRef object, TextProperty property) = 0;
    virtual void set_text(ObjectRef object, TextProperty property, const std::string& value) = 0;

    // Forms.
    virtual void show(int32_t form) = 0;
    virtual int32_t show_modal(int32_t form) = 0;
    virtual void close(int32_t form) = 0;
    virtual void repaint(ObjectRef form_or_paint_box) = 0;
    virtual void set_icon_file(int32_t form, const std::string& path) = 0;
    virtual void set_icon_data(int32_t form, const std::string& bytes) = 0;
    virtual void set_owner(int32_t form, int32_t owner) = 0;
    // Keeps the pixels of the shared bitmap that differ from the transparent
    // colour as the window's shape.
    virtual void set_region_from_shared_bitmap(int32_t form, uint32_t transparent) = 0;
    virtual void set_parent(int32_t paint_box, int32_t form) = 0;
    // The shared icon: a form's icon is read into it, and forms take it.
    virtual int64_t share_icon(int32_t form) = 0;
    virtual void use_shared_icon(int32_t form) = 0;
    // Hides or shows the caption bar of a form with a border; gives whether
    // the window changed.
    virtual bool set_caption_visible(int32_t form, bool visible) = 0;
    // Copies the font object into the object's font.
    virtual void assign_font(ObjectRef object, int32_t font) = 0;

    // Bitmaps (index kSharedBitmap is the scratch bitmap).
    virtual void load_bitmap_file(int32_t bitmap, const std::string& path) = 0;
    virtual void load_bitmap_data(int32_t bitmap, const std::string& bytes) = 0;
    virtual void save_bitmap_file(int32_t bitmap, const std::string& path) = 0;
    virtual std::string save_bitmap_data(int32_t bitmap) = 0;
    virtual void assign_bitmap(int32_t bitmap, int32_t source) = 0;

    // Canvas operations on a form, paint box or bitmap. Colours are 0x00BBGGRR
    // or system colour codes; back < 0 means a clear text background.
    virtual void text_out(ObjectRef canvas, int x, int y, const std::string& text, int64_t fore, int64_t back) = 0;
    virtual void text_out_clipped(ObjectRef canvas, Rect clip, int x, int y, const std::string& text, int64_t fore,
                                  int64_t back) = 0;
    virtual void line(ObjectRef canvas, int x1, int y1, int x2, int y2, int64_t colour) = 0;
    virtual void flood_fill(ObjectRef canvas, int x, int y, int64_t fill, int64_t surface) = 0;
    virtual void ellipse(ObjectRef canvas, Rect bounds, int64_t pen, int64_t fill, bool clear_fill) = 0;
    virtual void frame_rect(ObjectRef canvas, Rect bounds, int64_t colour) = 0;
    virtual void fill_rect(ObjectRef canvas, Rect bounds, int64_t colour) = 0;
    virtual void round_rect(ObjectRef canvas, Rect bounds, int w, int h, int64_t colour) = 0;
    virtual void set_pixel(ObjectRef canvas, int x, int y, int64_t colour) = 0;
    virtual int64_t get_pixel(ObjectRef canvas, int x, int y) = 0;
    virtual void draw(ObjectRef canvas, int x, int y, int32_t bitmap) = 0;
    virtual void stretch_draw(ObjectRef canvas, Rect bounds, int32_t bitmap) = 0;
    virtual void copy_rect(ObjectRef canvas, Rect destination, ObjectRef source, Rect source_rect) = 0;
    virtual void rotate(ObjectRef canvas, double angle, double p, double q) = 0;
    virtual int text_width(ObjectRef canvas, const std::string& text) = 0;
    virtual int text_height(ObjectRef canvas, const std::string& text) = 0;

    // Fonts installed on the screen.
    virtual int font_count() = 0;
    virtual std::string font_name(int n) = 0;

    // The screen and the pointer.
    virtual int screen_width() = 0;
    virtual int screen_height() = 0;
    virtual int cursor_x() = 0;
    virtual int cursor_y() = 0;

    // Dispatches every pending message, then the pending paints.
    virtual void process_messages() = 0;
    // Runs the pending paints now, without dispatching input.
    virtual void paint_now() = 0;
    // Writes the dump of the visible forms when a dump folder is set.
    virtual void dump_windows() = 0;
    // A message box for an error that ends a windowed program, shown only when
    // a display exists. Returns false when none was shown.
    virtual bool show_error(const std::string& title, const std::string& text) = 0;

    // A modal dialog with the given buttons (label, result); icon 0 none,
    // 1 warning, 2 error, 3 information, 4 question. Gives the result of the
    // button pressed, 0 when closed without one.
    struct DialogButton {
        std::string label;
        int result;
    };
    virtual int show_dialog(const std::string& caption, const std::string& text, int icon,
                            const std::vector<DialogButton>& buttons, size_t default_button) = 0;
};

// The module's entry point, looked up by name after loading it.
extern "C" {
using CreateBackendFunction = Backend* (*)();
}
inline constexpr const char* kCreateBackendSymbol = "basalt_ui_create_backend";

// Loads the module (once per process) and creates a backend; throws a run-time
// error when the module cannot be loaded.
std::unique_ptr<Backend> create_backend();
// True when DISPLAY or WAYLAND_DISPLAY names a display.
inline bool display_available()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}
