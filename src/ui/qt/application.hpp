// The Qt application of the process, started on first use, and the settings
// of headless runs.
#pragma once

#include <QString>

#include <optional>

namespace basalt::ui {

// Creates the QApplication if there is none yet: on the `offscreen` platform
// when no display is named, so that windowed programs run without one.
void ensure_application();

// BASALT_WINDOW_DUMP: the folder that receives a PNG of every visible form.
const QString& dump_folder();

// BASALT_MODAL_CLOSE=MS[,RESULT]: modal forms and message boxes close by
// themselves after MS milliseconds with RESULT (default 2, cancel).
struct ModalClose {
    int milliseconds = 0;
    int result = 2;
};
std::optional<ModalClose> modal_close_setting();

}
