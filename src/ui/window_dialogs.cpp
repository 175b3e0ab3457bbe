/*
 * Shows one dialog through a backend of its own, created with the first dialog. It copies the
 * button labels into the backend's button type and maps the icon to the backend's number before it
 * passes on the caption, text and default button.
 */
#include "ui/window_dialogs.hpp"

#include <string>
#include <vector>

namespace basalt::ui {

int WindowDialogPresenter::show(const DialogRequest& request)
{
    if (!m_backend)
        m_backend = create_backend();
    std::vector<Backend::DialogButton> buttons;
    for (const auto& button : request.buttons)
        buttons.push_back({std::string(button.label), button.result});
    // Warning 1, Error 2, Information 3, Question 4; any other icon gives 0.
    int icon = 0;
    switch (request.icon) {
    case DialogIcon::Warning: icon = 1; break;
    case DialogIcon::Error: icon = 2; break;
    case DialogIcon::Information: icon = 3; break;
    case DialogIcon::Question: icon = 4; break;
    default: break;
    }
    return m_backend->show_dialog(std::string(request.caption), std::string(request.text), icon, buttons,
                                  request.default_button);
}

}
