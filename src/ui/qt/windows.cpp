// The widgets of forms and paint boxes: they copy their canvas images to the
// screen and hand input to the event sink as the program's events.
#include "ui/qt/key_codes.hpp"
#include "ui/qt/qt_backend.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace basalt::ui {
namespace {

// Maps a Qt button to the sink's numbering: right gives 1, middle gives 2, and every other button,
// left and any extra buttons included, gives 0.
int button_code(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
    }
}

// The position is in the widget's own client pixels, rounded from Qt's fractional coordinates to
// whole pixels.
QPoint position_of(const QMouseEvent* event) { return event->position().toPoint(); }

}

// Each modifier adds its own value, so the codes combine by sum: Shift with Ctrl held gives 256 +
// 1 = 257.
int shift_code(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 256 : 0) + (modifiers & Qt::AltModifier ? 16 : 0) +
           (modifiers & Qt::ControlModifier ? 1 : 0);
}

// Codes 4 and 5 both save as 16 bits; code 6 and any unlisted code, 0 included, save as 24 bits.
int bits_of_pixel_format(int format)
{
    switch (format) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 8;
    case 4:
    case 5: return 16;
    case 7: return 32;
    default: return 24;
    }
}

// This is the reverse of bits_of_pixel_format, but it is not exact: 16 bits always gives 4, so a
// bitmap of format 5 reads back as 4. Any other bit count, 24 included, gives 6.
int pixel_format_of_bits(int bits)
{
    switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    case 32: return 7;
    default: return 6;
    }
}

// Unlisted codes, 0 and positive ones included, give the arrow. Codes -13 and -18 give the same
// shape, and so do -17 and -19.
Qt::CursorShape cursor_shape(int code)
{
    switch (code) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: return Qt::WaitCursor;
    case -12: return Qt::DragMoveCursor;
    case -13:
    case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitVCursor;
    case -15: return Qt::SplitHCursor;
    case -16: return Qt::DragCopyCursor;
    case -17:
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// The window has no parent, so it is top-level. Mouse tracking sends mouse_move with no button
// held. StrongFocus lets the window take key events.
FormWindow::FormWindow(QtBackend& backend, int32_t index) : QWidget(nullptr), m_backend(backend), m_index(index)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The image is the whole client area: Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// For a 400×300 window showing only a 16-pixel vertical bar, this gives 384×300. expandedTo keeps
// a window smaller than its bars from giving a negative size.
QSize FormObject::client_size() const
{
    QSize size = window->size();
    if (vertical_bar && !vertical_bar->isHidden())
        size.rwidth() -= vertical_bar->width();
    if (horizontal_bar && !horizontal_bar->isHidden())
        size.rheight() -= horizontal_bar->height();
    return size.expandedTo(QSize(0, 0));
}

// A hidden bar adds no offset, even if it still holds a non-zero value.
QPoint FormObject::scroll_offset() const
{
    return QPoint(horizontal_bar && !horizontal_bar->isHidden() ? horizontal_bar->value() : 0,
                  vertical_bar && !vertical_bar->isHidden() ? vertical_bar->value() : 0);
}

// The image is drawn from the origin, and the area past the client size is filled with the window
// colour. The scroll bars are child widgets and paint over that fill, which leaves only the corner
// between them showing it.
void FormWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const FormObject& form = m_backend.form(m_index);
    painter.drawImage(0, 0, form.canvas.image());
    // The corner between two scroll bars.
    const QSize client = form.client_size();
    if (client != size()) {
        painter.fillRect(QRect(client.width(), client.height(), width(), height()), palette().window());
    }
    // What the screen shows changed: the next dump takes it.
    m_backend.changed();
}

void FormWindow::resizeEvent(QResizeEvent*) { m_backend.form_resized(m_index); }

void FormWindow::showEvent(QShowEvent*) { m_backend.form_shown(m_index); }

// Ignoring the event keeps Qt from closing the window. form_close_requested then runs the form's
// close action.
void FormWindow::closeEvent(QCloseEvent* event)
{
    // The form decides through its close action; Qt only asks.
    event->ignore();
    m_backend.form_close_requested(m_index);
}

// Input is dropped until an event sink is set. The coordinates are window pixels and do not
// include the scroll offset.
void FormWindow::mousePressEvent(QMouseEvent* event)
{
    if (auto* sink = m_backend.sink()) {
        const QPoint p = position_of(event);
        sink->mouse_down({kForm, m_index}, button_code(event->button()), shift_code(event->modifiers()), p.x(), p.y());
    }
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (auto* sink = m_backend.sink()) {
        const QPoint p = position_of(event);
        sink->mouse_move({kForm, m_index}, shift_code(event->modifiers()), p.x(), p.y());
    }
}

// rect() is the whole window, scroll bars included, so a release over a bar still counts as a
// click.
void FormWindow::mouseReleaseEvent(QMouseEvent* event)
{
    auto* sink = m_backend.sink();
    if (!sink)
        return;
    const QPoint p = position_of(event);
    sink->mouse_up({kForm, m_index}, button_code(event->button()), shift_code(event->modifiers()), p.x(), p.y());
    // A click is a left button released over the control that was pressed.
    if (event->button() == Qt::LeftButton && rect().contains(p))
        sink->click({kForm, m_index});
}

// The key code is marked as keypad when Qt reports the keypad modifier. After key_down, key_press
// gets only the first byte of the key's Latin-1 text, and keys with no text raise no key_press.
void FormWindow::keyPressEvent(QKeyEvent* event)
{
    auto* sink = m_backend.sink();
    if (!sink)
        return;
    const int key = virtual_key(event->key(), event->modifiers() & Qt::KeypadModifier);
    sink->key_down({kForm, m_index}, key, shift_code(event->modifiers()));
    const QByteArray text = event->text().toLatin1();
    if (!text.isEmpty())
        sink->key_press({kForm, m_index}, static_cast<uint8_t>(text[0]));
}

// The vertical bar takes the wheel first, then the horizontal one. The event goes to the bar at
// once, and the sink never sees wheel input.
void FormWindow::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls a form that shows scroll bars.
    FormObject& form = m_backend.form(m_index);
    QScrollBar* bar = form.vertical_bar && !form.vertical_bar->isHidden()       ? form.vertical_bar
                      : form.horizontal_bar && !form.horizontal_bar->isHidden() ? form.horizontal_bar
                                                                                 : nullptr;
    if (bar)
        QApplication::sendEvent(bar, event);
}

// Auto-repeat releases are skipped, while presses are not, so a held key raises repeated key_down
// events but only one key_up.
void FormWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    if (auto* sink = m_backend.sink())
        sink->key_up({kForm, m_index}, virtual_key(event->key(), event->modifiers() & Qt::KeypadModifier),
                     shift_code(event->modifiers()));
}

// The widget sets no focus policy, so a paint box has no key handlers and raises no key events.
PaintBoxWidget::PaintBoxWidget(QtBackend& backend, int32_t index, QWidget* parent)
    : QWidget(parent), m_backend(backend), m_index(index)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Nothing is filled past the image, so the canvas image must cover the whole widget.
void PaintBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_backend.paint_box(m_index).canvas.image());
    m_backend.changed();
}

void PaintBoxWidget::mousePressEvent(QMouseEvent* event)
{
    if (auto* sink = m_backend.sink()) {
        const QPoint p = position_of(event);
        sink->mouse_down({kPaintBox, m_index}, button_code(event->button()), shift_code(event->modifiers()), p.x(),
                         p.y());
    }
}

void PaintBoxWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (auto* sink = m_backend.sink()) {
        const QPoint p = position_of(event);
        sink->mouse_move({kPaintBox, m_index}, shift_code(event->modifiers()), p.x(), p.y());
    }
}

// A click follows the same rule as on a form: a left button released inside the paint box's
// rectangle.
void PaintBoxWidget::mouseReleaseEvent(QMouseEvent* event)
{
    auto* sink = m_backend.sink();
    if (!sink)
        return;
    const QPoint p = position_of(event);
    sink->mouse_up({kPaintBox, m_index}, button_code(event->button()), shift_code(event->modifiers()), p.x(), p.y());
    if (event->button() == Qt::LeftButton && rect().contains(p))
        sink->click({kPaintBox, m_index});
}

}
