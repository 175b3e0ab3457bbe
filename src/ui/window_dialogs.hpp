// The dialog presenter that shows real dialogs through the windowing layer,
// used when a display exists.
#pragma once

#include "ui/dialogs.hpp"
#include "ui/ui_backend.hpp"

#include <memory>

namespace basalt::ui {

class WindowDialogPresenter final : public DialogPresenter {
public:
    int show(const DialogRequest& request) override;

private:
    // Loaded with the first dialog, not before.
    std::unique_ptr<Backend> m_backend;
};

}
