// The windowing layer over Qt Widgets: the Backend that the object layer and
// the event bridge call.
//
// Painting: a form or paint box that must be painted (shown, resized,
// repainted or invalidated) is marked; when messages are processed, each
// marked one is erased to its colour and its OnPaint runs, drawing into the
// image; the widget then copies the image to the screen. Drawing at any other
// time also goes into the image and shows at the next message processing; it
// stays until that area is painted again.
#pragma once

#include "ui/qt/ui_objects.hpp"
#include "ui/ui_backend.hpp"

#include <deque>

namespace basalt::ui {

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    void set_event_sink(EventSink* sink) override { m_sink = sink; }
    void create(uint8_t kind, int32_t index) override;
    int32_t count(uint8_t kind) const override;

    int64_t get(ObjectRef object, Property property) override;
    void set(ObjectRef object, Property property, int64_t value) override;
    std::string get_text(ObjectRef object, TextProperty property) override;
    void set_text(ObjectRef object, TextProperty property, const std::string& value) override;

    void show(int32_t form) override;
    int32_t show_modal(int32_t form) override;
    void close(int32_t form) override;
    void repaint(ObjectRef object) override;
    void set_icon_file(int32_t form, const std::string& path) override;
    void set_icon_data(int32_t form, const std::string& bytes) override;
    void set_owner(int32_t form, int32_t owner) override;
    void set_region_from_shared_bitmap(int32_t form, uint32_t transparent) override;
    void set_parent(int32_t paint_box, int32_t form) override;
    void assign_font(ObjectRef object, int32_t font) override;
    int64_t share_icon(int32_t form) override;
    void use_shared_icon(int32_t form) override;
    bool set_caption_visible(int32_t form, bool visible) override;

    void load_bitmap_file(int32_t bitmap, const std::string& path) override;
    void load_bitmap_data(int32_t bitmap, const std::string& bytes) override;
    void save_bitmap_file(int32_t bitmap, const std::string& path) override;
    std::string save_bitmap_data(int32_t bitmap) override;
    void assign_bitmap(int32_t bitmap, int32_t source) override;

    void text_out(ObjectRef canvas, int x, int y, const std::string& text, int64_t fore, int64_t back) override;
    void text_out_clipped(ObjectRef canvas, Rect clip, int x, int y, const std::string& text, int64_t fore,
                          int64_t back) override;
    void line(ObjectRef canvas, int x1, int y1, int x2, int y2, int64_t colour) override;
    void flood_fill(ObjectRef canvas, int x, int y, int64_t fill, int64_t surface) override;
    void ellipse(ObjectRef canvas, Rect bounds, int64_t pen, int64_t fill, bool clear_fill) override;
    void frame_rect(ObjectRef canvas, Rect bounds, int64_t colour) override;
    void fill_rect(ObjectRef canvas, Rect bounds, int64_t colour) override;
    void round_rect(ObjectRef canvas, Rect bounds, int w, int h, int64_t colour) override;
    void set_pixel(ObjectRef canvas, int x, int y, int64_t colour) override;
    int64_t get_pixel(ObjectRef canvas, int x, int y) override;
    void draw(ObjectRef canvas, int x, int y, int32_t bitmap) override;
    void stretch_draw(ObjectRef canvas, Rect bounds, int32_t bitmap) override;
    void copy_rect(ObjectRef canvas, Rect destination, ObjectRef source, Rect source_rect) override;
    void rotate(ObjectRef canvas, double angle, double p, double q) override;
    int text_width(ObjectRef canvas, const std::string& text) override;
    int text_height(ObjectRef canvas, const std::string& text) override;

    int font_count() override;
    std::string font_name(int n) override;
    int screen_width() override;
    int screen_height() override;
    int cursor_x() override;
    int cursor_y() override;

    void process_messages() override;
    void paint_now() override { run_pending_paints(); }
    void dump_windows() override;
    bool show_error(const std::string& title, const std::string& text) override;
    int show_dialog(const std::string& caption, const std::string& text, int icon,
                    const std::vector<DialogButton>& buttons, size_t default_button) override;

    // For the widgets.
    EventSink* sink() { return m_sink; }
    FormObject& form(int32_t index);
    PaintBoxObject& paint_box(int32_t index);
    BitmapObject& bitmap(int32_t index);
    void form_resized(int32_t index);
    void form_shown(int32_t index);
    void form_close_requested(int32_t index);
    // Something visible changed: the next dump writes the forms again.
    void changed() { ++m_generation; }

private:
    Canvas& canvas_of(ObjectRef object);
    FontState& font_of(ObjectRef object);
    void after_drawing(ObjectRef object);
    template <void (Canvas::*Draw)(Rect)> void solid_rect(ObjectRef object, Rect bounds, int64_t colour);
    void run_pending_paints();
    void apply_window_flags(FormObject& form);
    void layout_paint_boxes(int32_t form);
    // Shows or hides a form's scroll bars for where its paint boxes lie, sets
    // their range, and sizes the canvas to the client area that is left.
    void update_scroll_bars(int32_t form);
    void form_scrolled(int32_t form);
    void place_paint_box(int32_t index);
    // The close of a form with its OnClose action; true when it closed.
    bool close_form(int32_t index);
    void update_transparent_colour(BitmapObject& bitmap);
    void map_to_palette(BitmapObject& bitmap, QRect area);
    [[noreturn]] void no_object(ObjectRef object);

    EventSink* m_sink = nullptr;
    std::deque<FormObject> m_forms;
    std::deque<PaintBoxObject> m_paint_boxes;
    std::deque<BitmapObject> m_bitmaps;
    std::deque<FontObject> m_fonts;
    BitmapObject m_shared_bitmap;
    QIcon m_shared_icon;
    uint64_t m_generation = 1;
    uint64_t m_dumped_generation = 0;
    bool m_painting = false;
    bool m_updating_scroll_bars = false;
    int64_t m_next_font_handle = 0x3000;
};

}
