/*
 * Holds the run's windowing state. start() creates the backend and the event bridge on first use
 * and makes the bridge the backend's event sink; the destructor detaches that sink before it
 * destroys the backend. The form and paint box slot lookups return null instead of throwing, both
 * before start and for unknown objects.
 */
#include "ui/ui_state.hpp"

#include "events/event_state.hpp"
#include "exec/interpreter.hpp"
#include "objects/object_tables.hpp"

namespace basalt::ui {

UiState::~UiState()
{
    if (m_backend) {
        // Closing the windows during reset must not deliver events, so the sink is cleared first;
        // m_bridge is destroyed only after this body has run.
        m_backend->set_event_sink(nullptr);
        // Writes the last dump of the windows, then closes them.
        m_backend.reset();
    }
}

Backend& UiState::start(Interpreter& interpreter)
{
    if (!m_backend) {
        // Set only here, so before start() every slot lookup returns null.
        m_interpreter = &interpreter;
        m_backend = create_backend();
        m_bridge = std::make_unique<EventBridge>(interpreter, *this, bridge,
                                                 interpreter.state().subsystem<EventState>());
        m_backend->set_event_sink(m_bridge.get());
    }
    return *m_backend;
}

uint32_t* UiState::form_slot(int32_t form, FormSlot slot)
{
    if (!m_interpreter)
        return nullptr;
    try {
        // FormSlot is a byte offset into the event record: offset 8 gives slots[2].
        return &lookup<FormInstance>(m_interpreter->state(), KindForm, form).slots[slot / 4];
    } catch (const std::exception&) {
        return nullptr;
    }
}

uint32_t* UiState::paint_box_slot(int32_t paint_box, int slot)
{
    // 6 is the size of PaintBoxInstance::slots.
    if (!m_interpreter || slot < 0 || slot >= 6)
        return nullptr;
    try {
        return &lookup<PaintBoxInstance>(m_interpreter->state(), KindPaintBox, paint_box).slots[static_cast<size_t>(slot)];
    } catch (const std::exception&) {
        return nullptr;
    }
}

void UiState::raise_pending_exit()
{
    if (bridge.pending_exit) [[unlikely]] {
        const int code = *bridge.pending_exit;
        // Cleared before the throw, so each request ends the program only once.
        bridge.pending_exit.reset();
        throw ProgramExit{code};
    }
}

Backend& backend(Interpreter& interpreter) { return interpreter.state().subsystem<UiState>().start(interpreter); }

}
