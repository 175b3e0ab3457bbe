// user32 of the compatibility table: the system message box, system metrics
// and the key state. The window calls come with the message layer.
#include "native/windows_functions.hpp"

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

// No key state is kept outside the console: no key reads as held.
Word GetAsyncKeyState(Word) { return 0; }
Word GetKeyState(Word) { return 0; }

}
