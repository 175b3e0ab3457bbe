// The event bridge end to end: a program sets up a form and a paint box with
// handlers and ends; events are then injected into its windows, and the
// handlers record what they received in a global string.
#include "events/event_state.hpp"
#include "exec/interpreter.hpp"
#include "loader/payload.hpp"
#include "tools/assembler.hpp"
#include "ui/ui_state.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace basalt {
namespace {

// Runs the main code of an assembled program to its end; its windows stay.
void run_main(RuntimeState& state, Interpreter& interpreter, const char* program)
{
    const size_t main_start = load_payload(state, assemble(program, "."));
    state.code.seek(main_start);
    interpreter.run();
}

QWidget* visible_window(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title && w->isVisible())
            return w;
    return nullptr;
}

void post_mouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    QCoreApplication::postEvent(window, new QMouseEvent(type, QPointF(at), window->mapToGlobal(QPointF(at)), button,
                                                        type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                                                        Qt::NoModifier));
}

void send_move(QWidget* window, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

const char* const kProgram = R"(
.global log string 0
.sub Down
    let log = log + "down " + NumToStr(p.double.0) + " " + NumToStr(p.double.1) + " " + NumToStr(p.double.2) + " " + NumToStr(p.double.3) + ";"
    endbody
.end
.sub Up
    let log = log + "up " + NumToStr(p.double.0) + ";"
    endbody
.end
.sub Move
    let log = log + "move " + NumToStr(p.double.0) + " " + NumToStr(p.double.1) + ";"
    endbody
.end
.sub Click
    let log = log + "click;"
    endbody
.end
.sub KeyDown
    let log = log + "key " + NumToStr(p.double.0) + " " + NumToStr(p.double.1) + ";"
    endbody
.end
.sub KeyPress
    let log = log + "press " + NumToStr(p.double.0) + ";"
    endbody
.end
.sub BoxDown
    let log = log + "box " + NumToStr(p.double.1) + " " + NumToStr(p.double.2) + ";"
    endbody
.end
.sub Failing
    let log = log + "failing;"
    object form.9.Caption("no such form")
    let log = log + "not reached;"
    endbody
.end
.sub CloseNone
    let log = log + "close " + NumToStr(p.double.0) + ";"
    letarg p.double.0 = 0
    endbody
.end
    dim log
    dim g.form.1
    dim g.paintbox.0
    object form.1.Caption("bridge")
    object form.1.ClientWidth(200)
    object form.1.ClientHeight(100)
    object form.1.OnMouseDown(Down)
    object form.1.OnMouseUp(Up)
    object form.1.OnMouseMove(Move)
    object form.1.OnClick(Click)
    object form.1.OnKeyDown(KeyDown)
    object form.1.OnKeyPress(KeyPress)
    object form.1.OnClose(CloseNone)
    object paintbox.0.Parent(form.1)
    object paintbox.0.Left(150)
    object paintbox.0.Width(50)
    object paintbox.0.OnMouseDown(BoxDown)
    object paintbox.0.OnClick(Failing)
    object form.1.Show
    doevents
    end
)";

TEST(BridgeProgram, HandlersReceiveTheirArgumentsAndTheStreamComesBack)
{
    RuntimeState state;
    const size_t main_start = load_payload(state, assemble(kProgram, "."));
    Interpreter interpreter(state);
    state.code.seek(main_start);
    interpreter.run();
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "bridge" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    std::string& log = state.string_vars[0];
    const size_t position = state.code.position();

    struct Case {
        std::function<void()> act;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[&] { QTest::mousePress(window, Qt::RightButton, Qt::AltModifier, QPoint(5, 6)); }, "down 1 5 6 16;"},
        {[&] { QTest::mouseRelease(window, Qt::RightButton, Qt::AltModifier, QPoint(5, 6)); }, "up 1;"},
        {[&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(7, 8)); }, "down 0 7 8 0;up 0;click;"},
        {[&] { QTest::keyClick(window, Qt::Key_F2); }, "key 113 0;"},
        {[&] { QTest::keyClick(window, Qt::Key_B); }, "key 66 0;press 98;"},
        // The paint box: its own handler; a failing handler is discarded.
        {[&] { QTest::mouseClick(window->childAt(160, 10), Qt::LeftButton, {}, QPoint(3, 4)); },
         "box 3 4;failing;"},
        {[&] {
             QMouseEvent move(QEvent::MouseMove, QPointF(9, 10), window->mapToGlobal(QPointF(9, 10)), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(window, &move);
         },
         "move 9 10;"},
        // A close handler that answers "none" keeps the window.
        {[&] { window->close(); }, "close 1;"},
    };
    for (const auto& test : cases) {
        log.clear();
        test.act();
        EXPECT_EQ(log, test.expected);
        EXPECT_EQ(state.code.position(), position);
        EXPECT_EQ(state.call_depth, 0);
        EXPECT_TRUE(state.return_stack.empty());
    }
    EXPECT_TRUE(window->isVisible());
    const auto& flags = state.subsystem<EventState>();
    EXPECT_EQ(flags.last_mouse_x, 9);
    EXPECT_EQ(flags.last_mouse_y, 10);
    EXPECT_EQ(flags.form_closed_flag, 0);
}

}
}

namespace basalt {
namespace {

// A modal show ended by a handler: the handler runs inside the modal loop (a
// click injected while the form is up), sets ModalResult, the show yields it,
// and the code after the show (in the middle of an expression, and as a
// statement) goes on where it was.
TEST(BridgeProgram, ModalShowEndsWithTheResultAHandlerSets)
{
    const char* const program = R"(
.global log string 0
.sub Clicked
    let log = log + "click;"
    object form.1.ModalResult(6)
    endbody
.end
    dim log
    dim g.form.1
    object form.1.Caption("modal")
    object form.1.OnClick(Clicked)
    let log = "result " + NumToStr(form.1.ShowModal) + ";" + log + "after;"
    object form.1.ShowModal
    let log = log + "again;"
    end
)";
    RuntimeState state;
    Interpreter interpreter(state);
    // Clicks the form while it is up and has no modal result yet (one click
    // per show, however late the loop looks); after many tries it closes it,
    // so a click that goes nowhere fails the test instead of hanging it.
    int ticks = 0;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* window = visible_window("modal");
        ui::UiState* ui = state.subsystem_if_started<ui::UiState>();
        if (!window || !ui || !ui->backend() || ui->backend()->get({ui::kForm, 1}, ui::Property::ModalResult) != 0)
            return;
        if (++ticks > 100)
            window->close();
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
    });
    clicker.start(20);
    run_main(state, interpreter, program);
    clicker.stop();
    // The first show ran inside an expression: the log the handler wrote is
    // read after the show returned.
    EXPECT_EQ(state.string_vars[0], "result 6;click;after;click;again;");
    EXPECT_EQ(state.call_depth, 0);
    EXPECT_TRUE(state.return_stack.empty());
    EXPECT_EQ(visible_window("modal"), nullptr);
}

// Events that arrive while a handler runs (the handler processes messages
// with doevents while the event is pending): MouseBusy drops mouse downs and
// moves during a mouse-move or resize handler (moves still update the mouse
// position), mouse ups and keys are not guarded, and a resize after a form
// closed without a close handler skips its handler once.
TEST(BridgeProgram, EventsInsideARunningHandler)
{
    const char* const program = R"(
.global log string 0
.sub Move
    let log = log + "move " + NumToStr(p.double.0) + ";"
    doevents
    let log = log + "moved;"
    endbody
.end
.sub Resize
    let log = log + "resize;"
    doevents
    let log = log + "resized;"
    endbody
.end
.sub Down
    let log = log + "down;"
    endbody
.end
.sub Up
    let log = log + "up;"
    endbody
.end
.sub KeyDown
    let log = log + "key " + NumToStr(p.double.0) + ";"
    endbody
.end
    dim log
    dim g.form.2
    object form.1.Caption("guards")
    object form.1.KeyPreview(1)
    object form.1.OnMouseMove(Move)
    object form.1.OnResize(Resize)
    object form.1.OnMouseDown(Down)
    object form.1.OnMouseUp(Up)
    object form.1.OnKeyDown(KeyDown)
    object form.1.Show
    object form.2.Caption("plain")
    object form.2.Show
    doevents
    end
)";
    RuntimeState state;
    Interpreter interpreter(state);
    run_main(state, interpreter, program);
    QWidget* window = visible_window("guards");
    QWidget* plain = visible_window("plain");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(plain, nullptr);
    std::string& log = state.string_vars[0];
    const EventState& flags = state.subsystem<EventState>();
    const size_t position = state.code.position();
    auto resize = [&] {
        QResizeEvent event(window->size(), window->size());
        QApplication::sendEvent(window, &event);
    };

    struct Case {
        const char* name;
        std::function<void()> pending; // posted before the outer event
        std::function<void()> outer;   // delivered at once
        std::string expected;
        QPoint mouse; // LastMouseX/Y afterwards
    };
    const std::vector<Case> cases = {
        {"a move inside a move handler only moves the mouse position",
         [&] { post_mouse(window, QEvent::MouseMove, {20, 21}, Qt::NoButton); }, [&] { send_move(window, {5, 6}); },
         "move 5;moved;", {20, 21}},
        {"a press inside a move handler is dropped, its release is not",
         [&] {
             post_mouse(window, QEvent::MouseButtonPress, {7, 8}, Qt::RightButton);
             post_mouse(window, QEvent::MouseButtonRelease, {7, 8}, Qt::RightButton);
         },
         [&] { send_move(window, {5, 6}); }, "move 5;up;moved;", {7, 8}},
        {"a key inside a move handler runs its handler",
         [&] { QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a")); },
         [&] { send_move(window, {5, 6}); }, "move 5;key 65;moved;", {5, 6}},
        {"after the handler a move runs again", [] {}, [&] { send_move(window, {3, 4}); }, "move 3;moved;", {3, 4}},
        {"a move and a press inside a resize handler are dropped",
         [&] {
             post_mouse(window, QEvent::MouseMove, {30, 31}, Qt::NoButton);
             post_mouse(window, QEvent::MouseButtonPress, {30, 31}, Qt::RightButton);
             post_mouse(window, QEvent::MouseButtonRelease, {30, 31}, Qt::RightButton);
         },
         resize, "resize;up;resized;", {30, 31}},
        {"a form closed without a close handler makes the next resize skip its handler",
         [] {}, [&] { plain->close(); resize(); }, "", {30, 31}},
        {"the resize after that runs its handler", [] {}, resize, "resize;resized;", {30, 31}},
    };
    for (const auto& test : cases) {
        log.clear();
        test.pending();
        test.outer();
        QCoreApplication::sendPostedEvents(); // whatever the handler left
        EXPECT_EQ(log, test.expected) << test.name;
        EXPECT_EQ(QPoint(flags.last_mouse_x, flags.last_mouse_y), test.mouse) << test.name;
        EXPECT_EQ(flags.mouse_busy, 0) << test.name;
        EXPECT_EQ(flags.form_closed_flag, 0) << test.name;
        EXPECT_EQ(state.code.position(), position) << test.name;
        EXPECT_EQ(state.call_depth, 0) << test.name;
    }
}

}
}
