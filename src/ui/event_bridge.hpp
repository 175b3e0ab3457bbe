// The event bridge for forms and paint boxes: the routes by which the windows'
// events run the program's handler subroutines, with their guards. The guard
// flags and the mouse position (FormClosedFlag, MouseBusy, LastMouseX/Y) are
// the events layer's record (EventState), shared with every other route.
//
// A route finds the handler position in the sender's handler slot and enters
// it like a subroutine call at the next level: the arguments go into that
// level's slots, the interrupted position onto the return stack, and the
// stream goes back to that position afterwards. Every attempt is guarded: a
// run-time error inside a handler is discarded, and the stream position, the
// call depth and the return stack are put back as they were before it (with
// BASALT_TRACE set, the discarded error is printed on stderr).
#pragma once

#include "ui/ui_backend.hpp"

#include <cstdint>
#include <optional>

namespace basalt {

class Interpreter;
struct EventState;

namespace ui {

// The handler slots of one form, by their byte offsets in the form's event
// record (the record holds 18 slots of four bytes).
enum FormSlot : uint8_t {
    SlotClick = 0,
    SlotResize = 8,
    SlotClose = 12,
    SlotMouseDown = 24,
    SlotWindowProc = 28,
    SlotKeyPress = 32,
    SlotShow = 36,
    SlotKeyDown = 40,
    SlotKeyUp = 44,
    SlotPaint = 48,
    SlotMouseUp = 52,
    SlotMouseMove = 56,
};

// Where the bridge finds handler slots: implemented by the object kinds.
class HandlerSlots {
public:
    virtual ~HandlerSlots() = default;
    // The slot of a form (by byte offset); null when there is no such form.
    virtual uint32_t* form_slot(int32_t form, FormSlot slot) = 0;
    // The paint box slots: 0 click, 1 double click, 2 mouse down, 3 paint,
    // 4 mouse up, 5 mouse move.
    virtual uint32_t* paint_box_slot(int32_t paint_box, int slot) = 0;
};

enum PaintBoxSlot : int { BoxClick = 0, BoxDblClick, BoxMouseDown, BoxPaint, BoxMouseUp, BoxMouseMove };

// What the window routes keep besides the events layer's flags.
struct BridgeState {
    // The exit code of a program end requested inside a handler, to be
    // raised once the messages are dispatched.
    std::optional<int> pending_exit;
};

class EventBridge final : public EventSink {
public:
    EventBridge(Interpreter& interpreter, HandlerSlots& slots, BridgeState& state, EventState& flags)
        : m_interpreter(interpreter), m_slots(slots), m_state(state), m_flags(flags)
    {
    }

    void click(ObjectRef sender) override;
    void resize(ObjectRef sender) override;
    int close(ObjectRef sender, int action) override;
    void mouse_down(ObjectRef sender, int button, int shift, int x, int y) override;
    void mouse_move(ObjectRef sender, int shift, int x, int y) override;
    void mouse_up(ObjectRef sender, int button, int shift, int x, int y) override;
    void key_press(ObjectRef sender, int character) override;
    void key_down(ObjectRef sender, int key, int shift) override;
    void key_up(ObjectRef sender, int key, int shift) override;
    void show(ObjectRef sender) override;
    void paint(ObjectRef sender) override;

private:
    uint32_t* slot_of(ObjectRef sender, FormSlot form_slot, int paint_box_slot);
    // Key down and key up: the same arguments, each with a slot of its own.
    void key_transition(ObjectRef sender, FormSlot form_slot, int key, int shift);
    // Writes parameter i of the next level: a number (through LastNumber) or
    // an object reference.
    void number_argument(int i, double value);
    void object_argument(int i, ObjectRef object);
    // Enters the handler of the slot (the events layer's handler entry) under
    // the attempt's guard, which also keeps a program end from crossing Qt.
    void run_guarded(const uint32_t* slot);

    Interpreter& m_interpreter;
    HandlerSlots& m_slots;
    BridgeState& m_state;
    EventState& m_flags;
};

}
}
