// user32 of the compatibility table: the system message box, system metrics
// and the key state (from the console's key queue). The window calls come
// with the message layer.
#include "native/windows_functions.hpp"

#include "console/console.hpp"
#include "events/handler_entry.hpp"
#include "ui/dialogs.hpp"
#include "ui/ui_state.hpp"

namespace basalt::windows {

Word MessageBoxA(Word, const char* text, const char* caption, Word style)
{
    Interpreter* interpreter = active_interpreter();
    if (!interpreter)
        return 0;
    // A null caption is "Error" on the original platform.
    return show_system_message_box(interpreter->state(), text ? text : "", caption ? caption : "Error",
                                   static_cast<uint32_t>(style));
}

Word GetSystemMetrics(Word index)
{
    // The screen's size comes from the windowing layer (started on first use).
    Interpreter* interpreter = active_interpreter();
    if (interpreter && (index == 0 || index == 16))
        return ui::backend(*interpreter).screen_width();
    if (interpreter && (index == 1 || index == 17))
        return ui::backend(*interpreter).screen_height() - (index == 17 ? 23 : 0);
    switch (index) {
    case 2: return 17;   // SM_CXVSCROLL
    case 3: return 17;   // SM_CYHSCROLL
    case 4: return 23;   // SM_CYCAPTION
    case 5:              // SM_CXBORDER
    case 6: return 1;    // SM_CYBORDER
    case 7:              // SM_CXDLGFRAME
    case 8: return 3;    // SM_CYDLGFRAME
    case 11:             // SM_CXICON
    case 12:             // SM_CYICON
    case 13:             // SM_CXCURSOR
    case 14: return 32;  // SM_CYCURSOR
    case 15: return 20;  // SM_CYMENU
    case 19: return 1;   // SM_MOUSEPRESENT
    case 43: return 3;   // SM_CMOUSEBUTTONS
    case 49:             // SM_CXSMICON
    case 50: return 16;  // SM_CYSMICON
    case 80: return 1;   // SM_CMONITORS
    default: return 0;   // an index without a metric gives 0
    }
}

// A terminal reports presses, not held keys, so both calls answer from the
// console's key queue: 1 when a key with the virtual-key code waits there or
// was read since the last GetAsyncKeyState for it, else 0. GetAsyncKeyState
// starts a new "since the last call"; GetKeyState only looks (it reads the
// state as the program's input last left it). Neither takes keys off the
// queue, so the key is still there for the program's own key reads.
namespace {

Word key_state(Word key, KeyQuery query)
{
    Interpreter* interpreter = active_interpreter();
    if (!interpreter || key <= 0 || key > 255)
        return 0;
    return console_key_pressed(interpreter->state(), static_cast<int>(key), query) ? 1 : 0;
}

}

Word GetAsyncKeyState(Word key) { return key_state(key, KeyQuery::Forget); }
Word GetKeyState(Word key) { return key_state(key, KeyQuery::Keep); }

}
