// The objects of the Qt layer: forms (top-level windows), paint boxes (child
// widgets of a form) and bitmaps, each with the canvas it draws on, and the
// fonts. Widgets only copy their canvas images to the screen and pass input on
// to the event sink; the program's drawing goes into the images.
#pragma once

#include "ui/qt/bmp_codec.hpp"
#include "ui/qt/canvas.hpp"
#include "ui/ui_backend.hpp"

#include <QIcon>
#include <QScrollBar>
#include <QWidget>

#include <memory>

namespace basalt::ui {

class QtBackend;

// A form's window: its client area is the form's canvas image.
class FormWindow : public QWidget {
public:
    FormWindow(QtBackend& backend, int32_t index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    QtBackend& m_backend;
    int32_t m_index;
};

// A paint box placed on a form.
class PaintBoxWidget : public QWidget {
public:
    PaintBoxWidget(QtBackend& backend, int32_t index, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QtBackend& m_backend;
    int32_t m_index;
};

struct FormObject {
    std::unique_ptr<FormWindow> window;
    Canvas canvas;
    FontState font;
    int64_t colour = 0x8000000F; // button face
    int border_style = 2;        // sizeable
    int form_style = 0;
    int border_icons = 0b0111;   // system menu, minimise, maximise
    int position = 0;
    int tile_mode = 0;
    bool show_hint = false;
    bool key_preview = false;
    bool auto_scroll = true;
    int cursor = 0;
    int32_t modal_result = 0;
    bool modal = false;
    QString hint;
    QIcon icon;
    bool needs_paint = false;
    bool caption_hidden = false;
    bool shaped = false;
    QRegion shape;
    // Shown while AutoScroll is on and paint boxes reach beyond the client
    // area, which they then narrow (children of the window).
    QScrollBar* horizontal_bar = nullptr;
    QScrollBar* vertical_bar = nullptr;

    // The client area: the window less the scroll bars shown.
    QSize client_size() const;
    // How far the paint boxes are scrolled.
    QPoint scroll_offset() const;
};

struct PaintBoxObject {
    std::unique_ptr<PaintBoxWidget> widget;
    Canvas canvas;
    FontState font;
    int64_t colour = 0x8000000F;
    bool own_colour = false; // else the colour follows the form's
    int32_t parent = -1;
    QRect bounds{0, 0, 105, 105};
    bool visible = true;
    bool enabled = true;
    bool show_hint = false;
    int cursor = 0;
    int align = 0;
    QString hint;
    bool needs_paint = false;
};

struct BitmapObject {
    Canvas canvas;
    BmpInfo info;
    int pixel_format = 0; // device
    bool monochrome = false;
    bool transparent = false;
    int transparent_mode = 0; // auto: the colour follows the image
    int64_t transparent_colour = 0;
};

struct FontObject {
    FontState state;
};

// The pixel format codes of bitmaps and the bits per pixel each is saved with.
int bits_of_pixel_format(int format);
int pixel_format_of_bits(int bits);

// The Qt cursor of a cursor code.
Qt::CursorShape cursor_shape(int code);

// The ShiftCode of keyboard modifiers: 256 Shift, 16 Alt, 1 Ctrl.
int shift_code(Qt::KeyboardModifiers modifiers);

}
