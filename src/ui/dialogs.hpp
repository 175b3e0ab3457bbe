// Message boxes and dialogs: the class library's one-button message box, the
// system message box with its style flags, and the message dialog with its
// button set. Every dialog of the runtime goes through here.
//
// How a dialog is shown is up to a DialogPresenter. Without a display the
// headless presenter is used: it writes the caption, the text and the buttons
// to stderr and takes the answer from BASALT_DIALOG_ANSWERS, a comma-separated
// list consumed one item per dialog. An item is a button name (ok, cancel,
// abort, retry, ignore, yes, no, all, tryagain, continue; any case) or a result
// number, taken as it stands. A name the dialog does not show, or an exhausted
// list, answers with the first button. The windowing layer installs a presenter
// of its own (real dialogs) when a display exists.
#pragma once

#include "loader/runtime_state.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace basalt {

// The answers a dialog gives: the class library's modal results, which are also
// the system message box's button identifiers (IDOK ... IDNO) where they exist.
enum DialogResult : int {
    ResultNone = 0,
    ResultOk = 1,
    ResultCancel = 2,
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
    ResultAll = 8,
    ResultTryAgain = 10,
    ResultContinue = 11,
};

enum class DialogIcon : uint8_t { None, Warning, Error, Information, Question };

struct DialogButton {
    std::string_view label; // "OK", "Cancel", ...
    int result;             // what pressing it answers; ResultNone: it does not close (Help)
};

// One dialog to show: everything a presenter needs.
struct DialogRequest {
    std::string_view caption;
    std::string_view text;
    DialogIcon icon = DialogIcon::None;
    std::span<const DialogButton> buttons; // in the order they are shown
    size_t default_button = 0;             // index into buttons: what Enter presses
};

// Shows one dialog modally and gives the result of the button pressed
// (ResultNone when the dialog was closed without one).
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    virtual int show(const DialogRequest&) = 0;
};

// The presenter used without a display (see the header comment).
class HeadlessDialogPresenter : public DialogPresenter {
public:
    HeadlessDialogPresenter(std::string_view answers, std::FILE* out);
    int show(const DialogRequest&) override;

private:
    std::vector<std::string> m_answers;
    size_t m_next = 0;
    std::FILE* m_out;
};

// The dialog state of a run: the presenter and the caption of the class
// library's message boxes.
class Dialogs : public SubsystemState {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Dialogs;

    // Starts with the headless presenter over BASALT_DIALOG_ANSWERS.
    Dialogs();

    void set_presenter(std::unique_ptr<DialogPresenter> presenter) { m_presenter = std::move(presenter); }
    int show(const DialogRequest& request) { return m_presenter->show(request); }

    // The application title, which captions the one-button message box; empty
    // until set: the program file's name without folder and extension is used.
    std::string application_title;

private:
    std::unique_ptr<DialogPresenter> m_presenter;
};

// The class library's modal message box: the text and one OK button, captioned
// with the application title.
void show_message(RuntimeState&, std::string_view text);

// The system message box: text, caption and Win32 MB_* style flags (buttons in
// the low four bits, the icon in bits 4 to 7, the default button in bits 8 to
// 11). Gives the button's identifier (IDOK 1 ... IDNO 7, IDTRYAGAIN 10,
// IDCONTINUE 11), or 0 for a button set the system does not know. Both texts
// end at their first zero byte.
int show_system_message_box(RuntimeState&, std::string_view text, std::string_view caption, uint32_t style);

// The class library's message dialog. type: 0 warning, 1 error, 2 information,
// 3 confirmation, 4 custom; buttons: flags 1 Yes, 2 No, 4 OK, 8 Cancel, 16 Help,
// 32 Abort, 64 Retry, 128 Ignore, 256 All, none meaning OK alone. The help
// context has no help system to open here. Gives the modal result.
int show_message_dialog(RuntimeState&, std::string_view text, int32_t type, int32_t buttons, int32_t help_context);

}
