/*
 * Implements the windowing layer over Qt. Forms, paint boxes, bitmaps and fonts live in vectors
 * indexed by the numbers the program uses, and create grows each vector up to a requested index.
 * Drawing calls set a canvas's pen, brush or font state, draw into its image, then go through
 * after_drawing, which schedules a widget update or, for a bitmap, maps the written area to its
 * palette. Repainting is deferred: property changes, showing and resizing set needs_paint, and
 * run_pending_paints, called from process_messages, clears each marked canvas and asks the sink to
 * paint it. Paint box placement, scroll bars and alignment layout call one another, and a flag
 * keeps update_scroll_bars from re-entering itself.
 */
#include "ui/qt/qt_backend.hpp"

#include "ui/qt/application.hpp"
#include "ui/qt/colors.hpp"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QWindow>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace basalt::ui {
namespace {

// Handles are numbers the program may print or pass back; they are unique per
// object and kind.
constexpr int64_t kWindowHandleBase = 0x10000;
// Canvas handles step 16 per index, with offsets 0 for forms, 8 for paint boxes and 4 for bitmaps,
// so index 2 gives 0x20020, 0x20028 and 0x20024.
constexpr int64_t kCanvasHandleBase = 0x20000;

// Each byte of a program string maps to the code point of the same value (Latin-1), and to_ansi
// maps back. Characters above 255 cannot come back unchanged.
QString from_ansi(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string to_ansi(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Every error of the windowing layer leaves as a std::runtime_error carrying the message. The
// lookups, create and the loaders all end here.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

// For border styles 1, 3 and 4, apply_window_flags and resize_client in set use setFixedSize.
// Other styles leave the window resizable.
bool is_fixed_border(int style) { return style == 1 || style == 3 || style == 4; }

}

// ensure_application runs before any widget is made or any palette is read. The shared bitmap
// starts at 0 × 0.
QtBackend::QtBackend()
{
    ensure_application();
    m_shared_bitmap.canvas.resize(0, 0, qRgb(255, 255, 255));
}

// dump_windows gets a last chance to write the current state. The sink is dropped before the
// windows go, so the callbacks that check m_sink do nothing during teardown.
QtBackend::~QtBackend()
{
    dump_windows();
    m_sink = nullptr;
    // Paint boxes are children of form windows: they go first.
    for (auto& box : m_paint_boxes)
        box.widget.reset();
    m_forms.clear();
}

void QtBackend::no_object(ObjectRef object)
{
    fail("no object " + std::to_string(object.index) + " of kind " + std::to_string(object.kind) +
         " in the windowing layer");
}

// Bounds-checked lookup. An index outside the vector throws through no_object, so callers use the
// returned reference without further checks.
FormObject& QtBackend::form(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_forms.size())
        no_object({kForm, index});
    return m_forms[static_cast<size_t>(index)];
}

PaintBoxObject& QtBackend::paint_box(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_paint_boxes.size())
        no_object({kPaintBox, index});
    return m_paint_boxes[static_cast<size_t>(index)];
}

// kSharedBitmap names the scratch bitmap held outside m_bitmaps. rotate draws through it and
// set_region_from_shared_bitmap reads it.
BitmapObject& QtBackend::bitmap(int32_t index)
{
    if (index == kSharedBitmap)
        return m_shared_bitmap;
    if (index < 0 || static_cast<size_t>(index) >= m_bitmaps.size())
        no_object({kBitmap, index});
    return m_bitmaps[static_cast<size_t>(index)];
}

// Creating index n also creates every missing object below it, so indexes stay dense. Asking for
// an index that already exists changes nothing, and an unknown kind throws.
void QtBackend::create(uint8_t kind, int32_t index)
{
    switch (kind) {
    case kForm:
        while (static_cast<int32_t>(m_forms.size()) <= index) {
            const auto n = static_cast<int32_t>(m_forms.size());
            FormObject& f = m_forms.emplace_back();
            // n is the new form's own index, which the window and the scroll bar lambdas capture.
            // It is not `index`, which is only the highest index wanted.
            f.window = std::make_unique<FormWindow>(*this, n);
            f.window->setAttribute(Qt::WA_DontShowOnScreen, false);
            f.canvas.font = f.font;
            f.window->resize(320, 240);
            f.canvas.resize(320, 240, to_rgb(f.colour));
            f.horizontal_bar = new QScrollBar(Qt::Horizontal, f.window.get());
            f.vertical_bar = new QScrollBar(Qt::Vertical, f.window.get());
            // Both scroll bars start hidden. A change of either one's value calls form_scrolled
            // for this form.
            for (QScrollBar* bar : {f.horizontal_bar, f.vertical_bar}) {
                bar->hide();
                QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, n](int) { form_scrolled(n); });
            }
            apply_window_flags(f);
        }
        break;
    case kPaintBox:
        while (static_cast<int32_t>(m_paint_boxes.size()) <= index) {
            PaintBoxObject& b = m_paint_boxes.emplace_back();
            // Paint boxes start with a clear brush, and their canvas takes the size of their
            // default bounds in their colour.
            b.canvas.brush_style = BrushStyle::Clear;
            b.canvas.resize(b.bounds.width(), b.bounds.height(), to_rgb(b.colour));
        }
        break;
    case kBitmap:
        while (static_cast<int32_t>(m_bitmaps.size()) <= index)
            m_bitmaps.emplace_back();
        break;
    case kFont:
        while (static_cast<int32_t>(m_fonts.size()) <= index)
            m_fonts.emplace_back().state.handle = m_next_font_handle++;
        break;
    default: fail("kind " + std::to_string(kind) + " is not a kind of the windowing layer");
    }
}

int32_t QtBackend::count(uint8_t kind) const
{
    switch (kind) {
    case kForm: return static_cast<int32_t>(m_forms.size());
    case kPaintBox: return static_cast<int32_t>(m_paint_boxes.size());
    case kBitmap: return static_cast<int32_t>(m_bitmaps.size());
    case kFont: return static_cast<int32_t>(m_fonts.size());
    default: return 0;
    }
}

Canvas& QtBackend::canvas_of(ObjectRef object)
{
    switch (object.kind) {
    case kForm: return form(object.index).canvas;
    case kPaintBox: return paint_box(object.index).canvas;
    case kBitmap: return bitmap(object.index).canvas;
    // Fonts have no canvas; any other kind without one throws.
    default: fail("kind " + std::to_string(object.kind) + " has no canvas");
    }
}

// Forms and paint boxes keep a FontState apart from their canvas's font, so set, set_text and
// assign_font copy changes across. A bitmap's font is its canvas's font itself.
FontState& QtBackend::font_of(ObjectRef object)
{
    switch (object.kind) {
    case kFont:
        if (object.index < 0 || static_cast<size_t>(object.index) >= m_fonts.size())
            no_object(object);
        return m_fonts[static_cast<size_t>(object.index)].state;
    case kForm: return form(object.index).font;
    case kPaintBox: return paint_box(object.index).font;
    case kBitmap: return bitmap(object.index).canvas.font;
    default: fail("kind " + std::to_string(object.kind) + " has no font");
    }
}

// Forms and paint boxes only need a widget update, because the widget shows the canvas image.
// Bitmaps have no widget: the area their canvas collected is mapped to the palette and the
// automatic transparent colour is taken again.
void QtBackend::after_drawing(ObjectRef object)
{
    changed();
    if (object.kind == kForm)
        form(object.index).window->update();
    else if (object.kind == kPaintBox) {
        auto& box = paint_box(object.index);
        if (box.widget)
            box.widget->update();
    } else if (object.kind == kBitmap) {
        BitmapObject& b = bitmap(object.index);
        // take_dirty also resets the area for the shared bitmap, even though that area is not used
        // there.
        const QRect written = b.canvas.take_dirty();
        if (object.index != kSharedBitmap) {
            map_to_palette(b, written);
            update_transparent_colour(b);
        }
    }
}

void QtBackend::map_to_palette(BitmapObject& b, QRect area)
{
    // A bitmap of 1, 4 or 8 bits holds palette entries: whatever is drawn on
    // it becomes the nearest colour of its palette as it is written.
    if (b.info.bits > 8 || b.info.palette.isEmpty())
        return;
    QImage& image = b.canvas.image();
    area = area.intersected(image.rect());
    // A one-entry cache means a run of equal pixels, as fills leave, looks up the palette once.
    // cached starts false, so a first pixel whose value equals the initial last_from is still
    // looked up.
    QRgb last_from = 0, last_to = 0;
    bool cached = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!cached || line[x] != last_from) {
                last_from = line[x];
                last_to = 0xFF000000 | nearest_in_palette(line[x], b.info.palette);
                cached = true;
            }
            line[x] = last_to;
        }
    }
}

// Mode 0 is automatic and the colour follows the image. Any other mode keeps the value set through
// TransparentColor.
void QtBackend::update_transparent_colour(BitmapObject& b)
{
    if (b.transparent_mode != 0)
        return;
    // The colour follows the image: its bottom-left pixel.
    const QImage& image = b.canvas.image();
    // The 0x02000000 bit is set in both cases. An empty image gives 0x2FFFFFF, and a black
    // bottom-left pixel gives 0x2000000 rather than 0.
    b.transparent_colour = image.isNull() || image.height() == 0 ? 0x2FFFFFF
                                                                  : (b.canvas.pixel(0, image.height() - 1) | 0x02000000);
}

// Border style picks the window kind: 0 frameless, 3 dialog, 4 and 5 tool, others a plain window.
// Icon bits 2, 4 and 8 add minimise, maximise and help only while bit 1 (system menu and close) is
// set, so icons 6 give a title bar without buttons. Form style 3 keeps the window on top.
void QtBackend::apply_window_flags(FormObject& f)
{
    Qt::WindowFlags flags = Qt::Window;
    switch (f.border_style) {
    case 0: flags |= Qt::FramelessWindowHint; break;
    case 3: flags = Qt::Dialog; break;
    case 4:
    case 5: flags = Qt::Tool; break;
    default: break;
    }
    if (f.border_style != 0) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (f.border_icons & 1) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (f.border_icons & 2)
                flags |= Qt::WindowMinimizeButtonHint;
            if (f.border_icons & 4)
                flags |= Qt::WindowMaximizeButtonHint;
            if (f.border_icons & 8)
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    if (f.form_style == 3)
        flags |= Qt::WindowStaysOnTopHint;
    const bool visible = f.window->isVisible();
    if (f.window->windowFlags() != flags) {
        // setWindowFlags hides a shown widget, so a window that was visible is shown again. The
        // flags are only set when they differ, so repeated calls leave the window in place.
        f.window->setWindowFlags(flags);
        if (visible)
            f.window->show();
    }
    // A fixed border freezes the current size. Otherwise the limits are lifted, undoing an earlier
    // fixed size.
    if (is_fixed_border(f.border_style))
        f.window->setFixedSize(f.window->size());
    else {
        f.window->setMinimumSize(0, 0);
        f.window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// set also calls this for hidden windows. The scroll bars are settled first, since they decide the
// client size and resize the canvas; the aligned layout and the sink's resize callback follow.
void QtBackend::form_resized(int32_t index)
{
    FormObject& f = form(index);
    update_scroll_bars(index);
    f.needs_paint = true;
    layout_paint_boxes(index);
    changed();
    if (m_sink)
        m_sink->resize({kForm, index});
}

// Showing marks the form and its paint boxes for painting. The paint itself happens in the next
// run_pending_paints.
void QtBackend::form_shown(int32_t index)
{
    FormObject& f = form(index);
    f.needs_paint = true;
    for (size_t i = 0; i < m_paint_boxes.size(); ++i)
        if (m_paint_boxes[i].parent == index)
            m_paint_boxes[i].needs_paint = true;
    changed();
    if (m_sink)
        m_sink->show({kForm, index});
}

void QtBackend::form_close_requested(int32_t index) { close(index); }

// The sink may change the action, which starts as 1. Action 0 keeps the form open and returns
// false, 3 minimises, and anything else hides. show_modal uses the return value to decide whether
// its loop may end.
bool QtBackend::close_form(int32_t index)
{
    FormObject& f = form(index);
    int action = 1; // hide
    if (m_sink)
        action = m_sink->close({kForm, index}, action);
    switch (action) {
    case 0: return false;
    case 3: f.window->showMinimized(); return true;
    default:
        // Freeing a form keeps its object (the program may still name it) but
        // takes its window away like hiding does.
        f.window->hide();
        changed();
        return true;
    }
}

// A modal form only gets result 2 here. show_modal sees it on its next pass and calls close_form
// itself.
void QtBackend::close(int32_t index)
{
    FormObject& f = form(index);
    if (f.modal) {
        // A modal form closes by getting a modal result; its loop does the rest.
        f.modal_result = 2;
        return;
    }
    close_form(index);
}

void QtBackend::update_scroll_bars(int32_t index)
{
    if (m_updating_scroll_bars)
        return;
    m_updating_scroll_bars = true;
    // Clears the flag on every way out, including an exception thrown by form() after the flag was
    // set.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_updating_scroll_bars};
    FormObject& f = form(index);
    // What the paint boxes placed by position cover (aligned ones fit the
    // client area whatever its size).
    int right = 0, bottom = 0;
    for (const PaintBoxObject& b : m_paint_boxes)
        if (b.parent == index && b.visible && b.align == 0 && !b.bounds.isEmpty()) {
            right = std::max(right, b.bounds.x() + b.bounds.width());
            bottom = std::max(bottom, b.bounds.y() + b.bounds.height());
        }
    const QSize window = f.window->size();
    const int bar_width = f.vertical_bar->sizeHint().width(), bar_height = f.horizontal_bar->sizeHint().height();
    bool horizontal = false, vertical = false;
    // A bar narrows the client area and may make the other one needed.
    for (int pass = 0; f.auto_scroll && pass < 2; ++pass) {
        // Two passes settle the case where one bar takes room the other needs. Take a 300 × 200
        // window, content reaching 290 × 250 and 16-pixel bars: pass one gives only the vertical
        // bar, then pass two finds 290 > 284 and adds the horizontal bar. With auto_scroll off,
        // neither bar shows.
        horizontal = right > window.width() - (vertical ? bar_width : 0);
        vertical = bottom > window.height() - (horizontal ? bar_height : 0);
    }
    const int client_width = std::max(0, window.width() - (vertical ? bar_width : 0));
    const int client_height = std::max(0, window.height() - (horizontal ? bar_height : 0));
    {
        // Signals are blocked while range and geometry change, so a value clamped by setRange does
        // not call form_scrolled halfway through.
        const QSignalBlocker block_horizontal(f.horizontal_bar), block_vertical(f.vertical_bar);
        f.horizontal_bar->setVisible(horizontal);
        f.vertical_bar->setVisible(vertical);
        f.horizontal_bar->setGeometry(0, client_height, client_width, bar_height);
        f.vertical_bar->setGeometry(client_width, 0, bar_width, client_height);
        // The range is how far the content reaches past the client area. Content to 290 in a
        // 284-pixel client gives 0 … 6.
        f.horizontal_bar->setRange(0, horizontal ? right - client_width : 0);
        f.vertical_bar->setRange(0, vertical ? bottom - client_height : 0);
        f.horizontal_bar->setPageStep(std::max(1, client_width));
        f.vertical_bar->setPageStep(std::max(1, client_height));
    }
    // The form canvas covers only the client area. A change of bars or window size resizes it,
    // keeping the overlap and filling the rest in the form colour, and marks the form for
    // painting.
    if (f.canvas.width() != client_width || f.canvas.height() != client_height) {
        f.canvas.resize(client_width, client_height, to_rgb(f.colour));
        f.needs_paint = true;
    }
    // Boxes placed by position are placed again so they follow the new scroll offset.
    for (size_t i = 0; i < m_paint_boxes.size(); ++i)
        if (m_paint_boxes[i].parent == index && m_paint_boxes[i].align == 0)
            place_paint_box(static_cast<int32_t>(i));
    changed();
}

void QtBackend::form_scrolled(int32_t index)
{
    // The paint boxes move; the form's own drawing stays where it is in the
    // client area, so nothing needs painting again.
    for (size_t i = 0; i < m_paint_boxes.size(); ++i)
        if (m_paint_boxes[i].parent == index && m_paint_boxes[i].align == 0)
            place_paint_box(static_cast<int32_t>(i));
    changed();
}

void QtBackend::layout_paint_boxes(int32_t form_index)
{
    FormObject& f = form(form_index);
    // Aligned boxes take slices off a free area that starts as the whole client area, in index
    // order. Types 1 top, 2 bottom, 3 left and 4 right keep their height or width and span the
    // rest, and 5 takes what is left. In a 400 × 300 client, a top box 40 high gets 0,0 400 × 40,
    // and a later left box 100 wide gets 0,40 100 × 260.
    QRect free_area(QPoint(0, 0), f.client_size());
    for (size_t i = 0; i < m_paint_boxes.size(); ++i) {
        PaintBoxObject& b = m_paint_boxes[i];
        if (b.parent != form_index || b.align == 0 || !b.visible)
            continue;
        QRect r = b.bounds;
        switch (b.align) {
        case 1: r = QRect(free_area.left(), free_area.top(), free_area.width(), r.height()); free_area.setTop(r.bottom() + 1); break;
        case 2: r = QRect(free_area.left(), free_area.bottom() - r.height() + 1, free_area.width(), r.height()); free_area.setBottom(r.top() - 1); break;
        case 3: r = QRect(free_area.left(), free_area.top(), r.width(), free_area.height()); free_area.setLeft(r.right() + 1); break;
        case 4: r = QRect(free_area.right() - r.width() + 1, free_area.top(), r.width(), free_area.height()); free_area.setRight(r.left() - 1); break;
        case 5: r = free_area; break;
        default: break;
        }
        // Only boxes whose bounds changed are placed again. That resizes their canvas when the
        // size differs.
        if (r != b.bounds) {
            b.bounds = r;
            place_paint_box(static_cast<int32_t>(i));
        }
    }
}

void QtBackend::place_paint_box(int32_t index)
{
    PaintBoxObject& b = paint_box(index);
    // A box shows its own colour once it was set through Color, and a box without a form always
    // uses its own. Otherwise it shows its form's colour.
    const QRgb colour = to_rgb(b.own_colour || b.parent < 0 ? b.colour : form(b.parent).colour);
    // A resize keeps the overlapping pixels and marks the box for painting. A move alone keeps its
    // drawing.
    if (b.canvas.image().size() != b.bounds.size()) {
        b.canvas.resize(b.bounds.width(), b.bounds.height(), colour);
        b.needs_paint = true;
    }
    if (b.widget) {
        // Boxes placed by position scroll with the form.
        b.widget->setGeometry(b.align == 0 && b.parent >= 0 ? b.bounds.translated(-form(b.parent).scroll_offset())
                                                            : b.bounds);
        b.widget->setVisible(b.visible);
        b.widget->setEnabled(b.enabled);
    }
    changed();
}

// Each call makes a new widget on the form's window, dropping any earlier one, and gives it the
// box's cursor and hint. Placement, the form's scroll bars and its aligned layout then follow in
// that order.
void QtBackend::set_parent(int32_t paint_box_index, int32_t form_index)
{
    PaintBoxObject& b = paint_box(paint_box_index);
    FormObject& f = form(form_index);
    b.parent = form_index;
    b.widget = std::make_unique<PaintBoxWidget>(*this, paint_box_index, f.window.get());
    b.widget->setCursor(cursor_shape(b.cursor));
    if (b.show_hint)
        b.widget->setToolTip(b.hint);
    b.needs_paint = true;
    place_paint_box(paint_box_index);
    update_scroll_bars(form_index);
    layout_paint_boxes(form_index);
}

// Properties a kind does not list fall through to the font properties, and anything still
// unmatched reads 0.
int64_t QtBackend::get(ObjectRef object, Property property)
{
    switch (object.kind) {
    case kForm: {
        FormObject& f = form(object.index);
        QWidget& w = *f.window;
        switch (property) {
        // A form's position and size are its frame, title and border included. The client
        // properties come from client_size.
        case Property::Left: return w.frameGeometry().x();
        case Property::Top: return w.frameGeometry().y();
        case Property::Width: return w.frameGeometry().width();
        case Property::Height: return w.frameGeometry().height();
        case Property::ClientWidth: return f.client_size().width();
        case Property::ClientHeight: return f.client_size().height();
        case Property::Color: return f.colour;
        case Property::BorderStyle: return f.border_style;
        case Property::FormStyle: return f.form_style;
        case Property::WindowState:
            // Minimised reads 1 and maximised 2, else 0. A window flagged both ways reads 1.
            return w.windowState() & Qt::WindowMinimized ? 1 : w.windowState() & Qt::WindowMaximized ? 2 : 0;
        case Property::BorderIcons: return f.border_icons;
        case Property::Position: return f.position;
        case Property::TileMode: return f.tile_mode;
        case Property::Enabled: return w.isEnabled();
        case Property::Visible: return w.isVisible();
        case Property::ShowHint: return f.show_hint;
        case Property::Cursor: return f.cursor;
        case Property::AutoScroll: return f.auto_scroll;
        case Property::KeyPreview: return f.key_preview;
        case Property::ModalResult: return f.modal_result;
        case Property::MdiChildCount: return 0;
        // Window handles step 16 per form from 0x10000, so form 3 gives 0x10030.
        case Property::WindowHandle: return kWindowHandleBase + object.index * 16;
        case Property::CanvasHandle: return kCanvasHandleBase + object.index * 16;
        case Property::CopyMode: return f.canvas.copy_mode;
        default: break;
        }
        break;
    }
    case kPaintBox: {
        PaintBoxObject& b = paint_box(object.index);
        switch (property) {
        case Property::Left: return b.bounds.x();
        case Property::Top: return b.bounds.y();
        case Property::Width:
        case Property::ClientWidth: return b.bounds.width();
        case Property::Height:
        case Property::ClientHeight: return b.bounds.height();
        case Property::Color: return b.own_colour || b.parent < 0 ? b.colour : form(b.parent).colour;
        case Property::Enabled: return b.enabled;
        case Property::Visible: return b.visible;
        case Property::ShowHint: return b.show_hint;
        case Property::Cursor: return b.cursor;
        case Property::Align: return b.align;
        case Property::CanvasHandle: return kCanvasHandleBase + 8 + object.index * 16;
        case Property::CopyMode: return b.canvas.copy_mode;
        default: break;
        }
        break;
    }
    case kBitmap: {
        BitmapObject& b = bitmap(object.index);
        const QImage& image = b.canvas.image();
        switch (property) {
        case Property::Width: return b.canvas.width();
        case Property::Height: return b.canvas.height();
        // Empty looks at the image, which is null while either side is 0. A bitmap with a width
        // set but no height reads empty while Width still reports its width.
        case Property::Empty: return image.width() == 0 || image.height() == 0;
        case Property::Monochrome: return b.monochrome;
        case Property::PixelFormat: return b.pixel_format;
        case Property::Transparent: return b.transparent;
        case Property::TransparentColor: return b.transparent_colour;
        case Property::TransparentMode: return b.transparent_mode;
        case Property::CanvasHandle: return kCanvasHandleBase + 4 + object.index * 16;
        case Property::CopyMode: return b.canvas.copy_mode;
        default: break;
        }
        break;
    }
    default: break;
    }
    // Kinds with a font answer the font properties. For kFont this is the only place its
    // properties are read.
    if (object.kind == kFont || object.kind == kForm || object.kind == kPaintBox || object.kind == kBitmap) {
        const FontState& font = font_of(object);
        switch (property) {
        case Property::FontColor: return font.colour;
        case Property::FontSize: return font.size;
        case Property::FontCharset: return font.charset;
        case Property::FontPitch: return font.pitch;
        case Property::FontStyle: return font.style;
        case Property::FontHandle: return font.handle;
        default: break;
        }
    }
    return 0;
}

// Font properties come first for every kind, since font_of finds the font of each. The rest are
// handled per kind, and a kind matching none of them is ignored.
void QtBackend::set(ObjectRef object, Property property, int64_t value)
{
    // Most properties use the low 32 bits, and flags and small enums only the low byte, so 0x101
    // sets a flag to 1.
    const int v = static_cast<int>(value);
    switch (property) {
    case Property::FontColor:
    case Property::FontSize:
    case Property::FontCharset:
    case Property::FontPitch:
    case Property::FontStyle:
    case Property::FontHandle: {
        FontState& font = font_of(object);
        switch (property) {
        case Property::FontColor: font.colour = value; break;
        case Property::FontSize: font.size = v; break;
        case Property::FontCharset: font.charset = v & 0xFF; break;
        case Property::FontPitch: font.pitch = v & 0xFF; break;
        case Property::FontStyle: font.style = v & 15; break;
        default: font.handle = value; break;
        }
        // A form's and a paint box's canvas draws with their font.
        if (object.kind == kForm)
            form(object.index).canvas.font = font;
        else if (object.kind == kPaintBox)
            paint_box(object.index).canvas.font = font;
        return;
    }
    default: break;
    }
    if (object.kind == kForm) {
        FormObject& f = form(object.index);
        QWidget& w = *f.window;
        // frame_extra is what the frame adds around the widget, and bars is what the scroll bars
        // take from it. Width and ClientWidth convert through them into a widget size: with a
        // frame 16 pixels wider, Width 416 makes the widget 400 wide.
        const QSize frame_extra = w.frameGeometry().size() - w.size();
        const QSize bars = w.size() - f.client_size();
        auto resize_client = [&](int width, int height) {
            width = std::max(width, 0);
            height = std::max(height, 0);
            if (is_fixed_border(f.border_style))
                w.setFixedSize(width, height);
            else
                w.resize(width, height);
            // A hidden window gets its resize event when shown; the canvas
            // follows the size at once.
            if (!w.isVisible())
                form_resized(object.index);
        };
        switch (property) {
        case Property::Left: w.move(v, w.frameGeometry().y()); break;
        case Property::Top: w.move(w.frameGeometry().x(), v); break;
        case Property::Width: resize_client(v - frame_extra.width(), w.height()); break;
        case Property::Height: resize_client(w.width(), v - frame_extra.height()); break;
        case Property::ClientWidth: resize_client(v + bars.width(), w.height()); break;
        case Property::ClientHeight: resize_client(w.width(), v + bars.height()); break;
        // A new colour marks the form and the boxes that follow its colour for painting. Boxes
        // with a colour of their own keep it.
        case Property::Color:
            f.colour = value;
            f.needs_paint = true;
            for (auto& box : m_paint_boxes)
                if (box.parent == object.index && !box.own_colour)
                    box.needs_paint = true;
            break;
        case Property::BorderStyle: f.border_style = v & 0xFF; apply_window_flags(f); break;
        case Property::FormStyle: f.form_style = v & 0xFF; apply_window_flags(f); break;
        case Property::BorderIcons: f.border_icons = v & 15; apply_window_flags(f); break;
        case Property::WindowState: {
            const int state = v & 0xFF;
            w.setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
            break;
        }
        case Property::Position:
            f.position = v;
            // Position 4 centres the frame on the primary screen now, and show centres it again
            // each time.
            if (v == 4) {
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                const QSize size = w.frameGeometry().size();
                w.move(screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2);
            }
            break;
        case Property::TileMode: f.tile_mode = v & 0xFF; break;
        case Property::Enabled: w.setEnabled(v & 0xFF); break;
        case Property::Visible:
            // Showing goes through show so that position 4 applies. Hiding goes straight to the
            // widget.
            if (v & 0xFF)
                show(object.index);
            else
                w.hide();
            break;
        case Property::ShowHint:
            f.show_hint = v & 0xFF;
            w.setToolTip(f.show_hint ? f.hint : QString());
            break;
        case Property::Cursor:
            f.cursor = static_cast<int16_t>(v);
            w.setCursor(cursor_shape(f.cursor));
            break;
        case Property::AutoScroll:
            f.auto_scroll = v & 0xFF;
            // Scroll bars before layout, because the bars decide the client area the aligned boxes
            // divide.
            update_scroll_bars(object.index);
            layout_paint_boxes(object.index);
            break;
        case Property::KeyPreview: f.key_preview = v & 0xFF; break;
        case Property::ModalResult: f.modal_result = v; break;
        case Property::CopyMode: f.canvas.copy_mode = static_cast<uint32_t>(value); break;
        default: break;
        }
        changed();
        return;
    }
    if (object.kind == kPaintBox) {
        PaintBoxObject& b = paint_box(object.index);
        switch (property) {
        case Property::Left: b.bounds.moveLeft(v); break;
        case Property::Top: b.bounds.moveTop(v); break;
        case Property::Width:
        case Property::ClientWidth: b.bounds.setWidth(std::max(v, 0)); break;
        case Property::Height:
        case Property::ClientHeight: b.bounds.setHeight(std::max(v, 0)); break;
        case Property::Color:
            // Once set, the colour is the box's own and no longer follows its form.
            b.colour = value;
            b.own_colour = true;
            b.needs_paint = true;
            break;
        case Property::Enabled: b.enabled = v & 0xFF; break;
        // A box made visible is marked for painting; hiding clears the mark.
        case Property::Visible: b.visible = v & 0xFF; b.needs_paint = b.visible; break;
        case Property::ShowHint:
            b.show_hint = v & 0xFF;
            if (b.widget)
                b.widget->setToolTip(b.show_hint ? b.hint : QString());
            break;
        case Property::Cursor:
            b.cursor = static_cast<int16_t>(v);
            if (b.widget)
                b.widget->setCursor(cursor_shape(b.cursor));
            break;
        case Property::Align: b.align = v & 0xFF; break;
        case Property::CopyMode: b.canvas.copy_mode = static_cast<uint32_t>(value); break;
        default: break;
        }
        // After any paint box property the box is placed again. Then its form's scroll range and
        // aligned layout follow, which may move it once more.
        place_paint_box(object.index);
        if (b.parent >= 0) {
            update_scroll_bars(b.parent);
            layout_paint_boxes(b.parent);
        }
        return;
    }
    if (object.kind == kBitmap) {
        BitmapObject& b = bitmap(object.index);
        switch (property) {
        // Width and height change one side at a time, and new pixels are white. The other side is
        // kept even while it is 0.
        case Property::Width: b.canvas.resize(v, b.canvas.height(), qRgb(255, 255, 255)); break;
        case Property::Height: b.canvas.resize(b.canvas.width(), v, qRgb(255, 255, 255)); break;
        // Turning Monochrome on makes the bitmap 1 bit deep with the default 1-bit palette and
        // maps its pixels at once. Turning it off leaves depth and palette as they are.
        case Property::Monochrome:
            b.monochrome = v & 0xFF;
            if (b.monochrome) {
                b.pixel_format = 1;
                b.info.bits = 1;
                b.info.palette = default_palette(1);
                map_to_palette(b, b.canvas.image().rect());
            }
            break;
        case Property::PixelFormat: {
            const int format = v & 0xFF;
            // Formats above 8 throw before anything changes. A format of a different depth gets
            // that depth's default palette, or none above 8 bits, and drops the colour counts read
            // from a file.
            if (format > 8)
                fail("Invalid pixel format");
            b.pixel_format = format;
            b.monochrome = format == 1;
            const int bits = bits_of_pixel_format(format);
            if (bits != b.info.bits) {
                b.info.bits = bits;
                b.info.palette = bits <= 8 ? default_palette(bits) : QVector<QRgb>{};
                b.info.colours_used = 0;
                b.info.colours_important = 0;
                // The pixels take the new depth at once.
                map_to_palette(b, b.canvas.image().rect());
            }
            break;
        }
        case Property::Transparent: b.transparent = v & 0xFF; break;
        case Property::TransparentColor:
            b.transparent_colour = value;
            // Setting a colour switches the mode to 1, so update_transparent_colour below leaves
            // the value alone.
            b.transparent_mode = 1;
            break;
        case Property::TransparentMode: b.transparent_mode = v & 0xFF; break;
        case Property::CopyMode: b.canvas.copy_mode = static_cast<uint32_t>(value); break;
        default: break;
        }
        // Runs after every bitmap property, so in mode 0 the colour follows a resize or a change
        // of depth.
        update_transparent_colour(b);
        return;
    }
}

std::string QtBackend::get_text(ObjectRef object, TextProperty property)
{
    switch (property) {
    // Caption reads the window title of the form with the object's index. All texts reach the
    // program through to_ansi.
    case TextProperty::Caption: return to_ansi(form(object.index).window->windowTitle());
    case TextProperty::Hint: return to_ansi(object.kind == kForm ? form(object.index).hint : paint_box(object.index).hint);
    case TextProperty::FontName: return to_ansi(font_of(object).name);
    }
    return {};
}

void QtBackend::set_text(ObjectRef object, TextProperty property, const std::string& value)
{
    const QString text = from_ansi(value);
    switch (property) {
    case TextProperty::Caption: form(object.index).window->setWindowTitle(text); break;
    case TextProperty::Hint:
        if (object.kind == kForm) {
            FormObject& f = form(object.index);
            f.hint = text;
            if (f.show_hint)
                f.window->setToolTip(text);
        } else {
            PaintBoxObject& b = paint_box(object.index);
            b.hint = text;
            if (b.show_hint && b.widget)
                b.widget->setToolTip(text);
        }
        break;
    case TextProperty::FontName: {
        // The name goes to the object's font and, for forms and paint boxes, to their canvas's
        // font too, as set does for the number properties.
        font_of(object).name = text;
        if (object.kind == kForm)
            form(object.index).canvas.font.name = text;
        else if (object.kind == kPaintBox)
            paint_box(object.index).canvas.font.name = text;
        break;
    }
    }
}

void QtBackend::assign_font(ObjectRef object, int32_t font_index)
{
    // Every field of the font object is copied except the handle, so the target keeps its own
    // handle. Forms and paint boxes pass the result on to their canvas.
    const FontState copy = font_of({kFont, font_index});
    FontState& target = font_of(object);
    const int64_t handle = target.handle;
    target = copy;
    target.handle = handle;
    if (object.kind == kForm)
        form(object.index).canvas.font = target;
    else if (object.kind == kPaintBox)
        paint_box(object.index).canvas.font = target;
}

void QtBackend::show(int32_t index)
{
    FormObject& f = form(index);
    // Centring happens before the window appears, so a form with position 4 opens centred each
    // time it is shown.
    if (f.position == 4)
        set({kForm, index}, Property::Position, 4);
    f.window->show();
    changed();
}

// Runs its own loop until the form has a non-zero modal result. Each pass processes messages,
// treats a form hidden some other way as result 2 and, when modal_close_setting gives a time, sets
// its result once that many milliseconds have passed.
int32_t QtBackend::show_modal(int32_t index)
{
    FormObject& f = form(index);
    f.modal_result = 0;
    f.modal = true;
    f.window->setWindowModality(Qt::ApplicationModal);
    show(index);
    const auto setting = modal_close_setting();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        process_messages();
        if (f.modal_result == 0 && !f.window->isVisible())
            f.modal_result = 2;
        if (setting && f.modal_result == 0 && clock.elapsed() >= setting->milliseconds)
            f.modal_result = setting->result;
        if (f.modal_result != 0) {
            // Ending a modal show closes the form; a close action of "none"
            // keeps it open and the loop goes on.
            f.modal = false;
            if (!f.window->isVisible() || close_form(index))
                break;
            // Restores the modal state so the next pass waits again.
            f.modal = true;
            f.modal_result = 0;
        }
        // Waits at most 10 ms for events between passes, so the time limit is checked about that
        // often without spinning.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 10);
        if (!setting)
            continue;
    }
    // After the loop the form loses its modality and is hidden whatever the action was. The result
    // is returned after a last round of messages.
    f.modal = false;
    f.window->setWindowModality(Qt::NonModal);
    f.window->hide();
    process_messages();
    return f.modal_result;
}

// Only marks for painting. The sink's paint callbacks run in the next run_pending_paints.
void QtBackend::repaint(ObjectRef object)
{
    if (object.kind == kForm) {
        form(object.index).needs_paint = true;
        for (auto& box : m_paint_boxes)
            if (box.parent == object.index)
                box.needs_paint = true;
    } else if (object.kind == kPaintBox)
        paint_box(object.index).needs_paint = true;
}

void QtBackend::run_pending_paints()
{
    if (m_painting)
        return;
    // Stops a paint callback that processes messages from starting a second round. The Reset guard
    // clears the flag on every exit.
    m_painting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_painting};
    for (size_t i = 0; i < m_forms.size(); ++i) {
        FormObject& f = m_forms[i];
        // Hidden forms keep their mark and paint once shown.
        if (!f.needs_paint || !f.window->isVisible())
            continue;
        // The mark is cleared before the sink paints, so a repaint asked for during the callback
        // waits for the next round.
        f.needs_paint = false;
        f.canvas.clear(to_rgb(f.colour));
        changed();
        if (m_sink)
            m_sink->paint({kForm, static_cast<int32_t>(i)});
        f.window->update();
    }
    for (size_t i = 0; i < m_paint_boxes.size(); ++i) {
        PaintBoxObject& b = m_paint_boxes[i];
        // A box paints only when it has a widget, is visible and its form is shown. Otherwise its
        // mark waits.
        if (!b.needs_paint || !b.widget || !b.visible || !form(b.parent).window->isVisible())
            continue;
        b.needs_paint = false;
        const int64_t colour = b.own_colour ? b.colour : form(b.parent).colour;
        b.canvas.clear(to_rgb(colour));
        // The paint box hands its font and colour to its canvas before it paints.
        b.canvas.font = b.font;
        b.canvas.brush_colour = colour;
        changed();
        if (m_sink)
            m_sink->paint({kPaintBox, static_cast<int32_t>(i)});
        b.widget->update();
    }
}

void QtBackend::process_messages()
{
    // Posted events go first, then all pending events, then the deferred paints, then events again
    // so the updates those paints asked for reach the windows, and the dump last.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    run_pending_paints();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    dump_windows();
}

void QtBackend::dump_windows()
{
    // Writes one PNG per visible form into the dump folder, at most once per value of
    // m_generation. With no folder set it does nothing.
    const QString& folder = dump_folder();
    if (folder.isEmpty() || m_dumped_generation == m_generation)
        return;
    m_dumped_generation = m_generation;
    QDir().mkpath(folder);
    for (size_t i = 0; i < m_forms.size(); ++i) {
        FormObject& f = m_forms[i];
        if (!f.window->isVisible())
            continue;
        // With a display, the dump is what the screen shows of the window.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QPixmap shot = f.window->screen()->grabWindow(f.window->winId());
            shot.save(QDir(folder).filePath(QStringLiteral("form%1.png").arg(i)), "PNG");
            continue;
        }
        // Without a screen grab the picture is composed here, starting from the form canvas.
        QImage image = f.canvas.image().convertToFormat(QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            // Visible paint boxes go on top at their widget positions, which include the scroll
            // offset.
            for (auto& box : m_paint_boxes)
                if (box.widget && box.parent == static_cast<int32_t>(i) && box.visible)
                    painter.drawImage(box.widget->geometry().topLeft(), box.canvas.image());
        }
        // Pixels outside a shaped form's region become 0, fully transparent in the PNG.
        if (f.shaped) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (!f.shape.contains(QPoint(x, y)))
                        line[x] = 0;
            }
        }
        image.save(QDir(folder).filePath(QStringLiteral("form%1.png").arg(i)), "PNG");
    }
}

bool QtBackend::show_error(const std::string& title, const std::string& text)
{
    // Returns false when there is no display. With a modal close setting, the box closes itself
    // after that time as if OK were pressed.
    if (!display_available())
        return false;
    QMessageBox box(QMessageBox::Critical, from_ansi(title), from_ansi(text), QMessageBox::Ok);
    if (const auto setting = modal_close_setting())
        QTimer::singleShot(setting->milliseconds, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
    return true;
}

void QtBackend::set_icon_file(int32_t index, const std::string& path)
{
    // Any image format Qt reads is accepted; a file that does not load throws.
    QImage image(from_ansi(path));
    if (image.isNull())
        fail("cannot load the icon '" + path + "'");
    form(index).icon = QIcon(QPixmap::fromImage(image));
    form(index).window->setWindowIcon(form(index).icon);
}

void QtBackend::set_icon_data(int32_t index, const std::string& bytes)
{
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        fail("the icon resource cannot be loaded");
    form(index).icon = QIcon(QPixmap::fromImage(image));
    form(index).window->setWindowIcon(form(index).icon);
}

int64_t QtBackend::share_icon(int32_t index)
{
    // Keeps the form's icon for use_shared_icon. The number returned is Qt's cache key cut to 31
    // bits so it stays positive, and 0 means no icon.
    m_shared_icon = form(index).icon;
    return m_shared_icon.isNull() ? 0 : m_shared_icon.cacheKey() & 0x7FFFFFFF;
}

void QtBackend::use_shared_icon(int32_t index)
{
    form(index).icon = m_shared_icon;
    form(index).window->setWindowIcon(m_shared_icon);
}

bool QtBackend::set_caption_visible(int32_t index, bool visible)
{
    FormObject& f = form(index);
    // Returns false when nothing changes: a borderless form has no caption to hide, and a caption
    // already in the asked state stays. Setting the frameless flag hides a shown window, so it is
    // shown again.
    if (f.border_style == 0 || f.caption_hidden == !visible)
        return false;
    f.caption_hidden = !visible;
    const bool shown = f.window->isVisible();
    f.window->setWindowFlag(Qt::FramelessWindowHint, f.caption_hidden);
    if (shown)
        f.window->show();
    changed();
    return true;
}

int QtBackend::show_dialog(const std::string& caption, const std::string& text, int icon,
                           const std::vector<DialogButton>& buttons, size_t default_button)
{
    // Icons 0–4 map to none, warning, critical, information and question, and any other value
    // gives none.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Information, QMessageBox::Question};
    QMessageBox box(icon >= 0 && icon < 5 ? icons[icon] : QMessageBox::NoIcon, from_ansi(caption), from_ansi(text));
    std::vector<QPushButton*> pushed;
    // Every button gets the accept role. The answer is the result of the clicked button, and a box
    // closed otherwise, or by its time limit, gives 0.
    for (const auto& button : buttons)
        pushed.push_back(box.addButton(from_ansi(button.label), QMessageBox::AcceptRole));
    if (default_button < pushed.size())
        box.setDefaultButton(pushed[default_button]);
    if (const auto setting = modal_close_setting())
        QTimer::singleShot(setting->milliseconds, &box, [&box] { box.reject(); });
    box.exec();
    for (size_t i = 0; i < pushed.size(); ++i)
        if (box.clickedButton() == pushed[i])
            return buttons[i].result;
    return 0;
}

void QtBackend::set_owner(int32_t index, int32_t owner)
{
    FormObject& f = form(index);
    FormObject& o = form(owner);
    // The owned window stays above its owner: Qt expresses that as a transient
    // parent of the native window.
    f.window->winId();
    o.window->winId();
    if (f.window->windowHandle() && o.window->windowHandle())
        f.window->windowHandle()->setTransientParent(o.window->windowHandle());
}

void QtBackend::set_region_from_shared_bitmap(int32_t index, uint32_t transparent)
{
    // Builds the form's shape row by row from the shared bitmap. Pixels equal to the low 24 bits
    // of `transparent` are left out, and each other run becomes a one-row rectangle: a row opaque
    // at columns 2–4 and transparent at 5 adds columns 2–5.
    FormObject& f = form(index);
    const Canvas& picture = m_shared_bitmap.canvas;
    const int width = picture.image().width(), height = picture.image().height();
    const uint32_t t = transparent & 0xFFFFFF;
    QRegion region;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            if (picture.pixel(x, y) == t) {
                ++x;
                continue;
            }
            int b = x;
            while (b < width && picture.pixel(b, y) != t)
                ++b;
            // Each run reaches one column past its last opaque pixel.
            region += QRect(x, y, b + 1 - x, 1);
            x = b + 1;
        }
    }
    f.shaped = true;
    // The region is kept for dump_windows, which cuts the dumped picture to it.
    f.shape = region;
    // An empty mask would mean no mask to Qt; a window without opaque pixels
    // gets a mask that covers none of it.
    f.window->setMask(region.isEmpty() ? QRegion(-2, -2, 1, 1) : region);
    changed();
}

void QtBackend::load_bitmap_data(int32_t index, const std::string& bytes)
{
    // The bytes are decoded before the bitmap is looked up, so invalid data throws and leaves the
    // bitmap unchanged.
    auto decoded = decode_bmp(bytes);
    if (!decoded)
        fail("Bitmap image is not valid");
    BitmapObject& b = bitmap(index);
    b.canvas.image() = decoded->image;
    b.canvas.adopt_image_size();
    b.info = decoded->info;
    // Pixel format and monochrome follow the depth read. The Transparent flag and mode are kept,
    // and only the automatic colour is taken again.
    b.pixel_format = pixel_format_of_bits(b.info.bits);
    b.monochrome = b.info.bits == 1;
    update_transparent_colour(b);
}

void QtBackend::load_bitmap_file(int32_t index, const std::string& path)
{
    QFile file(from_ansi(path));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot open the bitmap file '" + path + "'");
    const QByteArray bytes = file.readAll();
    load_bitmap_data(index, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

std::string QtBackend::save_bitmap_data(int32_t index)
{
    BitmapObject& b = bitmap(index);
    BmpInfo info = b.info;
    // Writes at the depth of the current pixel format. When that differs from the stored depth,
    // the stored palette gives way to the default one of the new depth.
    info.bits = bits_of_pixel_format(b.pixel_format);
    if (info.bits != b.info.bits)
        info.palette = info.bits <= 8 ? default_palette(info.bits) : QVector<QRgb>{};
    return encode_bmp(b.canvas.image(), info);
}

void QtBackend::save_bitmap_file(int32_t index, const std::string& path)
{
    const std::string bytes = save_bitmap_data(index);
    QFile file(from_ansi(path));
    // A file that cannot be opened, or that is written short, throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        fail("cannot write the bitmap file '" + path + "'");
}

void QtBackend::assign_bitmap(int32_t index, int32_t source)
{
    // A bitmap assigned to itself stays as it is. Otherwise image, header fields, pixel format and
    // transparency settings are copied.
    if (index == source)
        return;
    BitmapObject& to = bitmap(index);
    const BitmapObject& from = bitmap(source);
    to.canvas.image() = from.canvas.image();
    to.canvas.adopt_image_size();
    to.info = from.info;
    to.pixel_format = from.pixel_format;
    to.monochrome = from.monochrome;
    to.transparent = from.transparent;
    to.transparent_mode = from.transparent_mode;
    to.transparent_colour = from.transparent_colour;
    update_transparent_colour(to);
}

void QtBackend::text_out(ObjectRef object, int x, int y, const std::string& text, int64_t fore, int64_t back)
{
    Canvas& c = canvas_of(object);
    c.font.colour = fore;
    // A background below 0 means none, so the brush is made clear. The font colour and brush set
    // here stay on the canvas after the call.
    if (back >= 0) {
        c.brush_style = BrushStyle::Solid;
        c.brush_colour = back;
    } else
        c.brush_style = BrushStyle::Clear;
    c.text_out(x, y, from_ansi(text));
    after_drawing(object);
}

void QtBackend::text_out_clipped(ObjectRef object, Rect clip, int x, int y, const std::string& text, int64_t fore,
                                 int64_t back)
{
    Canvas& c = canvas_of(object);
    c.font.colour = fore;
    if (back >= 0) {
        c.brush_style = BrushStyle::Solid;
        c.brush_colour = back;
    } else
        c.brush_style = BrushStyle::Clear;
    c.text_rect(clip, x, y, from_ansi(text));
    after_drawing(object);
}

void QtBackend::line(ObjectRef object, int x1, int y1, int x2, int y2, int64_t colour)
{
    Canvas& c = canvas_of(object);
    c.pen_colour = colour;
    c.line_to_exclusive(x1, y1, x2, y2);
    // The canvas line leaves out its end point, so pixel sets it here. pixel writes the colour
    // directly, not through the pen mode.
    c.pixel(x2, y2, colour);
    after_drawing(object);
}

void QtBackend::flood_fill(ObjectRef object, int x, int y, int64_t fill, int64_t surface)
{
    Canvas& c = canvas_of(object);
    // The canvas fills in its brush colour, so the fill colour is swapped in and the old one
    // restored. Only the area of the surface colour around x, y is filled.
    const int64_t saved = c.brush_colour;
    c.brush_colour = fill;
    c.flood_fill(x, y, surface, FillRule::Surface);
    c.brush_colour = saved;
    after_drawing(object);
}

void QtBackend::ellipse(ObjectRef object, Rect bounds, int64_t pen, int64_t fill, bool clear_fill)
{
    Canvas& c = canvas_of(object);
    c.pen_colour = pen;
    c.brush_colour = fill;
    // A clear fill holds for this call only. The brush is Solid afterwards whatever it was before.
    if (clear_fill)
        c.brush_style = BrushStyle::Clear;
    c.ellipse(bounds);
    c.brush_style = BrushStyle::Solid;
    after_drawing(object);
}

// FrameRect and FillRect draw in the brush colour whatever the brush style,
// on the rectangle with its corners put in order; the style is kept.
template <void (Canvas::*Draw)(Rect)>
void QtBackend::solid_rect(ObjectRef object, Rect r, int64_t colour)
{
    Canvas& c = canvas_of(object);
    c.brush_colour = colour;
    const BrushStyle style = c.brush_style;
    c.brush_style = BrushStyle::Solid;
    (c.*Draw)(Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)});
    c.brush_style = style;
    after_drawing(object);
}

void QtBackend::frame_rect(ObjectRef object, Rect r, int64_t colour) { solid_rect<&Canvas::frame_rect>(object, r, colour); }

void QtBackend::fill_rect(ObjectRef object, Rect r, int64_t colour) { solid_rect<&Canvas::fill_rect>(object, r, colour); }

void QtBackend::round_rect(ObjectRef object, Rect bounds, int w, int h, int64_t colour)
{
    // Outline and inside take the same colour. The brush style in force decides whether the inside
    // is drawn.
    Canvas& c = canvas_of(object);
    c.pen_colour = colour;
    c.brush_colour = colour;
    c.round_rect(bounds, w, h);
    after_drawing(object);
}

void QtBackend::set_pixel(ObjectRef object, int x, int y, int64_t colour)
{
    canvas_of(object).pixel(x, y, colour);
    after_drawing(object);
}

int64_t QtBackend::get_pixel(ObjectRef object, int x, int y)
{
    const Canvas& c = canvas_of(object);
    const QImage& image = c.image();
    // Outside the surface the Windows graphics layer answers "invalid colour".
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return -1;
    // Inside the surface the colour is 0x00BBGGRR, so black reads 0 and only outside reads -1.
    return c.pixel(x, y);
}

void QtBackend::draw(ObjectRef object, int x, int y, int32_t source)
{
    const BitmapObject& from = bitmap(source);
    // The image is copied first, so a bitmap drawn onto itself reads its old pixels.
    const QImage image = from.canvas.image();
    // The mask drops the 0x02000000 bit that automatic colours carry. With Transparent on, source
    // pixels of this colour are skipped.
    const QRgb transparent = to_rgb(from.transparent_colour & 0xFFFFFF);
    Canvas& c = canvas_of(object);
    c.copy_from(image, Rect{0, 0, image.width(), image.height()}, Rect{x, y, x + image.width(), y + image.height()},
                from.transparent ? &transparent : nullptr);
    after_drawing(object);
}

void QtBackend::stretch_draw(ObjectRef object, Rect bounds, int32_t source)
{
    const BitmapObject& from = bitmap(source);
    const QImage image = from.canvas.image();
    const QRgb transparent = to_rgb(from.transparent_colour & 0xFFFFFF);
    // Bounds with reversed corners mirror the picture, as copy_from does for negative extents.
    canvas_of(object).copy_from(image, Rect{0, 0, image.width(), image.height()}, bounds,
                                from.transparent ? &transparent : nullptr);
    after_drawing(object);
}

void QtBackend::copy_rect(ObjectRef object, Rect destination, ObjectRef source, Rect source_rect)
{
    if (source.kind != kBitmap && source.kind != kPaintBox)
        fail("CopyRect needs a bitmap or a paint box as its source");
    // A copy within one canvas reads the pixels as they were before it.
    const QImage image = canvas_of(source).image();
    // No transparency here. The copy mode of the destination canvas decides how source and
    // destination combine.
    canvas_of(object).copy_from(image, source_rect, destination);
    after_drawing(object);
}

// Rotates the picture by angle degrees about row p, column q into the shared bitmap, then draws
// that back at 0,0. Each target pixel takes the source pixel under its rotated position, and
// positions off the surface take the pixel at 0,0. A paint box uses its bounds as the size.
void QtBackend::rotate(ObjectRef object, double angle, double p, double q)
{
    Canvas& c = canvas_of(object);
    int width = 0, height = 0;
    if (object.kind == kPaintBox) {
        width = paint_box(object.index).bounds.width();
        height = paint_box(object.index).bounds.height();
    } else {
        width = c.image().width();
        height = c.image().height();
    }
    BitmapObject& scratch = m_shared_bitmap;
    scratch.canvas.resize(width, height, qRgb(255, 255, 255));
    // The angle is negated into radians, so 90 degrees gives cs about 0 and sn −1.
    const double a = -angle * M_PI / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    QImage& target = scratch.canvas.image();
    for (int m = 0; m < height; ++m) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(m));
        for (int o = 0; o < width; ++o) {
            // Ties round to even, as the processor rounds.
            auto r = static_cast<int64_t>(std::nearbyint(q + (o - q) * cs + (m - p) * sn));
            auto t = static_cast<int64_t>(std::nearbyint(p + (m - p) * cs - (o - q) * sn));
            if (r < 0 || t < 0 || r >= width || t >= height)
                r = t = 0;
            line[o] = 0xFF000000 | to_rgb(c.pixel(static_cast<int>(r), static_cast<int>(t)));
        }
    }
    // The rotated picture stays in the shared bitmap afterwards. The shared bitmap's own
    // transparency settings apply to this draw.
    draw(object, 0, 0, kSharedBitmap);
}

int QtBackend::text_width(ObjectRef object, const std::string& text) { return canvas_of(object).text_width(from_ansi(text)); }

int QtBackend::text_height(ObjectRef object, const std::string& text)
{
    return canvas_of(object).text_height(from_ansi(text));
}

// Font families as Qt's font database lists them; font_name indexes the same list and throws
// outside it.
int QtBackend::font_count() { return static_cast<int>(QFontDatabase::families().size()); }

std::string QtBackend::font_name(int n)
{
    const QStringList families = QFontDatabase::families();
    if (n < 0 || n >= families.size())
        fail("List index out of bounds (" + std::to_string(n) + ")");
    return to_ansi(families[n]);
}

// Sizes come from the primary screen's geometry. The cursor position is in global screen
// coordinates.
int QtBackend::screen_width() { return QGuiApplication::primaryScreen()->geometry().width(); }
int QtBackend::screen_height() { return QGuiApplication::primaryScreen()->geometry().height(); }
int QtBackend::cursor_x() { return QCursor::pos().x(); }
int QtBackend::cursor_y() { return QCursor::pos().y(); }

}

// Exported with C linkage and default visibility so the backend can be looked up by name. The
// caller owns the returned object.
extern "C" __attribute__((visibility("default"))) basalt::ui::Backend* basalt_ui_create_backend()
{
    return new basalt::ui::QtBackend();
}
