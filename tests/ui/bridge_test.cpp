// The event bridge end to end: a program sets up a form and a paint box with
// handlers and ends; events are then injected into its windows, and the
// handlers record what they received in a global string.
#include "exec/interpreter.hpp"
#include "loader/payload.hpp"
#include "tools/assembler.hpp"
#include "ui/ui_state.hpp"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace basalt {
namespace {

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
    const auto& bridge = state.subsystem<ui::UiState>().bridge;
    EXPECT_EQ(bridge.last_mouse_x, 9);
    EXPECT_EQ(bridge.last_mouse_y, 10);
    EXPECT_EQ(bridge.form_closed, 0);
}

}
}
