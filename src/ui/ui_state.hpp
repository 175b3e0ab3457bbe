// The windowing kinds as objects of the object layer (forms, paint boxes,
// bitmaps, fonts: their handler slots and user values), and the run's
// windowing state: the Qt backend (loaded on first use), the event bridge and
// its state, and the scratch results that object-valued reads leave.
#pragma once

#include "loader/runtime_state.hpp"
#include "objects/object_model.hpp"
#include "ui/event_bridge.hpp"
#include "ui/ui_backend.hpp"

#include <array>
#include <memory>

namespace basalt {

class Interpreter;

namespace ui {

struct FormInstance : ObjectInstance {
    FormInstance() : ObjectInstance(KindForm) {}
    std::array<uint32_t, 18> slots{}; // the form's event record, by byte offset / 4
};

struct PaintBoxInstance : ObjectInstance {
    PaintBoxInstance() : ObjectInstance(KindPaintBox) {}
    std::array<uint32_t, 6> slots{}; // PaintBoxSlot order
    int32_t user_value = 0;
};

struct BitmapInstance : ObjectInstance {
    BitmapInstance() : ObjectInstance(KindBitmap) {}
};

struct FontInstance : ObjectInstance {
    FontInstance() : ObjectInstance(KindFont) {}
};

class UiState final : public SubsystemState, public HandlerSlots {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Ui;

    UiState() = default;
    ~UiState() override;

    // Starts the backend and the bridge (once).
    Backend& start(Interpreter& interpreter);
    Backend* backend() { return m_backend.get(); }

    uint32_t* form_slot(int32_t form, FormSlot slot) override;
    uint32_t* paint_box_slot(int32_t paint_box, int slot) override;

    // Raises the program end that a handler asked for while messages were
    // dispatched.
    void raise_pending_exit();

    BridgeState bridge;
    // The bitmap that the evaluator read last as a whole (bitmap read 21).
    uint8_t last_object_ref_kind = 0;
    int32_t last_object_ref_index = 0;
    // The application's hint handler (form member 67), one for the program.
    uint32_t hint_handler = 0;
    // The hooked form's window procedure handler (form member 51).
    int32_t hooked_form = -1;

private:
    Interpreter* m_interpreter = nullptr;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<EventBridge> m_bridge;
};

// The run's windowing backend, started on first use.
Backend& backend(Interpreter& interpreter);

}
}
