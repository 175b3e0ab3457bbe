/*
 * Turns window events on forms and paint boxes into runs of the program's handler subroutines.
 * Each route asks HandlerSlots for the sender's slot and skips the event when the slot is missing
 * or zero. It writes the event's numbers and the sender into the parameter slots, then hands the
 * slot to run_guarded. The routes share the EventState flags: mouse_busy drops mouse events while
 * a resize or move handler runs, and form_closed_flag links close to the next resize. A program
 * end caught in any handler is stored in BridgeState::pending_exit, after which every later route
 * returns without running anything.
 */
#include "ui/event_bridge.hpp"

#include "events/event_state.hpp"
#include "events/handler_entry.hpp"
#include "exec/interpreter.hpp"
#include "values/runtime_error.hpp"

#include <cstdio>
#include <cmath>
#include <exception>

namespace basalt::ui {

void EventBridge::number_argument(int i, double value)
{
    set_handler_number(m_interpreter.state(), static_cast<unsigned>(i), value);
}

void EventBridge::object_argument(int i, ObjectRef object)
{
    // The object index is narrowed to 16 bits for the handler slot.
    set_handler_object(m_interpreter.state(), static_cast<unsigned>(i), object.kind,
                       static_cast<uint16_t>(object.index));
}

void EventBridge::run_guarded(const uint32_t* slot)
{
    if (m_state.pending_exit)
        return;
    RuntimeState& state = m_interpreter.state();
    CodeStream& code = m_interpreter.code();
    // Position, depth and return stack size are saved so that every catch branch can restore them.
    const size_t position = code.position();
    const int32_t depth = state.call_depth;
    const size_t returns = state.return_stack.size();
    try {
        basalt::enter_handler(m_interpreter, *slot);
    } catch (const ProgramExit& exit) {
        // Ending the program is no error. It must not travel through Qt's
        // event dispatch: it is kept, no further handler runs, and the
        // statement that dispatched the messages ends the program.
        m_state.pending_exit = exit.code;
        code.seek(position);
        state.set_call_depth(depth);
        state.return_stack.resize(returns);
    } catch (const std::exception& error) {
        code.seek(position);
        state.set_call_depth(depth);
        state.return_stack.resize(returns);
        if (state.trace)
            std::fprintf(stderr, "event handler error discarded: %s\n", error.what());
    } catch (...) {
        code.seek(position);
        state.set_call_depth(depth);
        state.return_stack.resize(returns);
    }
}

uint32_t* EventBridge::slot_of(ObjectRef sender, FormSlot form_slot, int paint_box_slot)
{
    // Form slots are byte offsets. Paint boxes are served only by routes that pass a box slot of 0
    // or more, and any other kind gets null.
    if (sender.kind == kForm)
        return m_slots.form_slot(sender.index, form_slot);
    if (sender.kind == kPaintBox && paint_box_slot >= 0)
        return m_slots.paint_box_slot(sender.index, paint_box_slot);
    return nullptr;
}

void EventBridge::click(ObjectRef sender)
{
    uint32_t* slot = slot_of(sender, SlotClick, BoxClick);
    if (!slot || *slot == 0)
        return;
    object_argument(0, sender);
    run_guarded(slot);
}

void EventBridge::resize(ObjectRef sender)
{
    uint32_t* slot = slot_of(sender, SlotResize, -1);
    // Even with no handler, a resize clears the closed flag.
    if (!slot || *slot == 0) {
        m_flags.form_closed_flag = 0;
        return;
    }
    // The first resize after a close that set the flag is swallowed, and the flag is cleared.
    if (m_flags.form_closed_flag != 0) {
        m_flags.form_closed_flag = 0;
        return;
    }
    // While the resize handler runs, mouse down and move events are dropped.
    m_flags.mouse_busy = 1;
    object_argument(0, sender);
    run_guarded(slot);
    m_flags.mouse_busy = 0;
    m_flags.form_closed_flag = 0;
}

int EventBridge::close(ObjectRef sender, int action)
{
    uint32_t* slot = slot_of(sender, SlotClose, -1);
    if (!slot || *slot == 0) {
        m_flags.form_closed_flag = 1;
        return action;
    }
    RuntimeState& state = m_interpreter.state();
    // Computed at the current depth, this is the index of parameter 0 at the next level, where the
    // handler receives its arguments.
    const size_t at = static_cast<size_t>(state.call_depth) * kArgumentSlots;
    // The action is passed as a signed byte, so 255 arrives as −1.
    number_argument(0, static_cast<int8_t>(action));
    object_argument(1, sender);
    run_guarded(slot);
    // The handler may change its parameter 0: that is the action.
    const double value = state.param_values.size() > at ? state.param_values[at] : 0;
    // A non-finite or out-of-range value gives 0, and 2.9 gives 2.
    const int32_t chosen = std::isfinite(value) && std::abs(value) < 2147483648.0 ? static_cast<int32_t>(value) : 0;
    // Only a full value of 2 sets the flag. The returned value is the signed low byte, so 258
    // returns 2 without setting the flag.
    if (chosen == 2)
        m_flags.form_closed_flag = 1;
    return static_cast<int8_t>(chosen & 0xFF);
}

void EventBridge::mouse_down(ObjectRef sender, int button, int shift, int x, int y)
{
    if (m_flags.mouse_busy != 0)
        return;
    uint32_t* slot = slot_of(sender, SlotMouseDown, BoxMouseDown);
    if (!slot || *slot == 0)
        return;
    number_argument(0, button);
    number_argument(1, x);
    number_argument(2, y);
    number_argument(3, shift);
    object_argument(4, sender);
    run_guarded(slot);
}

void EventBridge::mouse_move(ObjectRef sender, int shift, int x, int y)
{
    // The position is recorded even when the event is dropped or has no handler.
    m_flags.last_mouse_x = x;
    m_flags.last_mouse_y = y;
    if (m_flags.mouse_busy != 0)
        return;
    uint32_t* slot = slot_of(sender, SlotMouseMove, BoxMouseMove);
    if (!slot || *slot == 0)
        return;
    // Move and down events arriving while this handler runs are dropped.
    m_flags.mouse_busy = 1;
    number_argument(0, x);
    number_argument(1, y);
    number_argument(2, shift);
    object_argument(3, sender);
    run_guarded(slot);
    m_flags.mouse_busy = 0;
}

void EventBridge::mouse_up(ObjectRef sender, int button, int shift, int x, int y)
{
    // Mouse up is not gated by mouse_busy, and it records the position only when a handler exists.
    uint32_t* slot = slot_of(sender, SlotMouseUp, BoxMouseUp);
    if (!slot || *slot == 0)
        return;
    m_flags.last_mouse_x = x;
    m_flags.last_mouse_y = y;
    number_argument(0, button);
    number_argument(1, x);
    number_argument(2, y);
    number_argument(3, shift);
    object_argument(4, sender);
    run_guarded(slot);
}

void EventBridge::key_press(ObjectRef sender, int character)
{
    uint32_t* slot = slot_of(sender, SlotKeyPress, -1);
    if (!slot || *slot == 0)
        return;
    // Only the low byte of the character is passed.
    number_argument(0, character & 0xFF);
    object_argument(1, sender);
    run_guarded(slot);
}

void EventBridge::key_down(ObjectRef sender, int key, int shift) { key_transition(sender, SlotKeyDown, key, shift); }

void EventBridge::key_up(ObjectRef sender, int key, int shift) { key_transition(sender, SlotKeyUp, key, shift); }

void EventBridge::key_transition(ObjectRef sender, FormSlot form_slot, int key, int shift)
{
    // The two numbers are written before any handler is looked for.
    number_argument(0, key & 0xFFFF);
    // Parameters 0 and 1 are therefore overwritten even for senders with no key handler.
    number_argument(1, shift);
    uint32_t* slot = slot_of(sender, form_slot, -1);
    if (!slot || *slot == 0)
        return;
    object_argument(2, sender);
    run_guarded(slot);
}

void EventBridge::show(ObjectRef sender)
{
    uint32_t* slot = slot_of(sender, SlotShow, -1);
    if (!slot || *slot == 0)
        return;
    object_argument(0, sender);
    run_guarded(slot);
}

void EventBridge::paint(ObjectRef sender)
{
    uint32_t* slot = slot_of(sender, SlotPaint, BoxPaint);
    if (!slot || *slot == 0)
        return;
    object_argument(0, sender);
    run_guarded(slot);
}

}
