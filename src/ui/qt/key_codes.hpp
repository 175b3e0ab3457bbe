// Qt keys as the Windows virtual-key codes that key events carry.
#pragma once

namespace basalt::ui {

// The virtual-key code of a Qt key (Qt::Key); `keypad` selects the numeric
// pad codes for digits and operators. 0 for keys Windows has no code for.
int virtual_key(int qt_key, bool keypad);

}
