// The dialog entry points and the headless presenter.
#include "ui/dialogs.hpp"
#include "ui/window_dialogs.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace basalt {

namespace {

// The button constants shared by every button set. Help answers ResultNone, so presenters treat it
// as a button that does not close the dialog.
constexpr DialogButton kOk{"OK", ResultOk};
constexpr DialogButton kCancel{"Cancel", ResultCancel};
constexpr DialogButton kAbort{"Abort", ResultAbort};
constexpr DialogButton kRetry{"Retry", ResultRetry};
constexpr DialogButton kIgnore{"Ignore", ResultIgnore};
constexpr DialogButton kYes{"Yes", ResultYes};
constexpr DialogButton kNo{"No", ResultNo};
constexpr DialogButton kAll{"All", ResultAll};
constexpr DialogButton kHelp{"Help", ResultNone};
constexpr DialogButton kTryAgain{"Try Again", ResultTryAgain};
constexpr DialogButton kContinue{"Continue", ResultContinue};

// Answer names accepted in BASALT_DIALOG_ANSWERS, lower case.
struct AnswerName {
    std::string_view name;
    int result;
};
constexpr AnswerName kAnswerNames[] = {
    {"ok", ResultOk},         {"cancel", ResultCancel}, {"abort", ResultAbort},
    {"retry", ResultRetry},   {"ignore", ResultIgnore}, {"yes", ResultYes},
    {"no", ResultNo},         {"all", ResultAll},       {"tryagain", ResultTryAgain},
    {"continue", ResultContinue},
};

// Strips whitespace from both ends. A blank item becomes an empty string.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result a listed answer asks for; nullopt-like -1 when it names nothing.
int answer_result(std::string_view answer)
{
    if (answer.empty())
        return -1;
    if (std::isdigit(static_cast<unsigned char>(answer.front()))) {
        char* end = nullptr;
        const std::string text(answer);
        const long value = std::strtol(text.c_str(), &end, 10);
        // end at the terminator means strtol consumed the whole string.
        return *end == '\0' ? static_cast<int>(value) : -1;
    }
    const std::string name = lower(answer);
    for (const AnswerName& row : kAnswerNames)
        if (row.name == name)
            return row.result;
    return -1;
}

std::string_view icon_name(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Warning: return "warning";
    case DialogIcon::Error: return "error";
    case DialogIcon::Information: return "information";
    case DialogIcon::Question: return "question";
    case DialogIcon::None: break;
    }
    // DialogIcon::None has no name, and show prints no icon for it.
    return "";
}

// Texts handed to the system end at their first zero byte.
std::string_view up_to_zero(std::string_view text)
{
    // For example, "ab\0c" is cut to "ab".
    const size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::string title_of_program(const RuntimeState& state)
{
    if (state.command_line_args.empty())
        return "basalt";
    // Argument 0 is cut after its last '/' and before its last '.', so "/opt/run/prog.bas" gives
    // "prog". A name beginning with its only dot, such as ".cfg", is kept whole.
    std::string_view path = state.command_line_args[0];
    if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

}

HeadlessDialogPresenter::HeadlessDialogPresenter(std::string_view answers, std::FILE* out) : m_out(out)
{
    // Splits on commas and keeps blank items as empty answers: "yes, ,no" gives yes, empty, no. A
    // trailing comma adds no item, and an empty string gives no answers.
    while (!answers.empty()) {
        const size_t comma = answers.find(',');
        m_answers.emplace_back(trimmed(answers.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        answers.remove_prefix(comma + 1);
    }
}

int HeadlessDialogPresenter::show(const DialogRequest& request)
{
    // Without a usable answer, the result is the first button's, not the default button's. With no
    // buttons it is ResultNone.
    int result = request.buttons.empty() ? ResultNone : request.buttons.front().result;
    if (m_next < m_answers.size()) {
        // Every dialog consumes one item, even one that matches nothing.
        const std::string& answer = m_answers[m_next++];
        const int wanted = answer_result(answer);
        // A number is returned even when no shown button has that result, for example 42. A name
        // counts only if one of the shown buttons answers it. Help's ResultNone is never chosen,
        // and an empty item falls back to the first button.
        if (!answer.empty() && std::isdigit(static_cast<unsigned char>(answer.front())) && wanted >= 0)
            result = wanted; // a number is taken as it stands
        else
            for (const DialogButton& button : request.buttons)
                if (button.result == wanted && wanted != ResultNone)
                    result = wanted;
    }

    // The output is four lines: the caption with the icon in parentheses, the text, the button
    // labels, and the answer. It is flushed for each dialog.
    std::fprintf(m_out, "[dialog] %.*s", static_cast<int>(request.caption.size()), request.caption.data());
    if (request.icon != DialogIcon::None) {
        const std::string_view icon = icon_name(request.icon);
        std::fprintf(m_out, " (%.*s)", static_cast<int>(icon.size()), icon.data());
    }
    std::fprintf(m_out, "\n%.*s\n[buttons]", static_cast<int>(request.text.size()), request.text.data());
    for (const DialogButton& button : request.buttons)
        std::fprintf(m_out, " %.*s", static_cast<int>(button.label.size()), button.label.data());
    std::fprintf(m_out, "\n[answer] %d\n", result);
    std::fflush(m_out);
    return result;
}

Dialogs::Dialogs()
{
    // With a display the dialogs are real windows; the answers setting is for
    // runs without one.
    if (ui::display_available()) {
        m_presenter = std::make_unique<ui::WindowDialogPresenter>();
        return;
    }
    // The variable is read once, when the Dialogs state is constructed, and only if no display is
    // available.
    const char* answers = std::getenv("BASALT_DIALOG_ANSWERS");
    m_presenter = std::make_unique<HeadlessDialogPresenter>(answers ? answers : "", stderr);
}

void show_message(RuntimeState& state, std::string_view text)
{
    Dialogs& dialogs = state.subsystem<Dialogs>();
    const std::string title = dialogs.application_title.empty() ? title_of_program(state) : dialogs.application_title;
    static constexpr DialogButton buttons[] = {kOk};
    dialogs.show({title, text, DialogIcon::None, buttons, 0});
}

int show_system_message_box(RuntimeState& state, std::string_view text, std::string_view caption, uint32_t style)
{
    static constexpr DialogButton ok[] = {kOk};
    static constexpr DialogButton ok_cancel[] = {kOk, kCancel};
    static constexpr DialogButton abort_retry_ignore[] = {kAbort, kRetry, kIgnore};
    static constexpr DialogButton yes_no_cancel[] = {kYes, kNo, kCancel};
    static constexpr DialogButton yes_no[] = {kYes, kNo};
    static constexpr DialogButton retry_cancel[] = {kRetry, kCancel};
    static constexpr DialogButton cancel_try_continue[] = {kCancel, kTryAgain, kContinue};
    static constexpr std::span<const DialogButton> kSets[] = {
        ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel, cancel_try_continue,
    };
    // Style 0x0123 selects set 3 (Yes, No, Cancel), the question icon from 0x20, and default
    // button 1 (No). Sets 7 to 15 return 0 without showing anything.
    const uint32_t set = style & 0xF;
    if (set >= std::size(kSets))
        return 0; // the system refuses a button set it does not know

    DialogIcon icon = DialogIcon::None;
    // Icon nibbles other than 1 to 4 show no icon.
    switch (style & 0xF0) {
    case 0x10: icon = DialogIcon::Error; break;
    case 0x20: icon = DialogIcon::Question; break;
    case 0x30: icon = DialogIcon::Warning; break;
    case 0x40: icon = DialogIcon::Information; break;
    }
    const std::span<const DialogButton> buttons = kSets[set];
    // A default index beyond the set falls back to the first button.
    size_t default_button = (style >> 8) & 0xF;
    if (default_button >= buttons.size())
        default_button = 0;
    return state.subsystem<Dialogs>().show({up_to_zero(caption), up_to_zero(text), icon, buttons, default_button});
}

int show_message_dialog(RuntimeState& state, std::string_view text, int32_t type, int32_t flags, int32_t)
{
    // Flag bit order; the buttons show in this order.
    static constexpr DialogButton kByBit[] = {kYes, kNo, kOk, kCancel, kHelp, kAbort, kRetry, kIgnore, kAll};
    // Buttons are collected in kByBit order whatever the flag values are. Flags 12 give OK then
    // Cancel, and bits above 8 are ignored.
    std::array<DialogButton, std::size(kByBit)> buttons{};
    size_t count = 0;
    for (size_t bit = 0; bit < std::size(kByBit); ++bit)
        if (flags & (1 << bit))
            buttons[count++] = kByBit[bit];
    if (count == 0)
        buttons[count++] = kOk;

    static constexpr std::string_view kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
    static constexpr DialogIcon kIcons[] = {DialogIcon::Warning, DialogIcon::Error, DialogIcon::Information,
                                            DialogIcon::Question};
    Dialogs& dialogs = state.subsystem<Dialogs>();
    std::string caption;
    DialogIcon icon = DialogIcon::None;
    // Types 4, negative values and anything above 3 use the application title with no icon.
    if (type >= 0 && type < 4) {
        caption = kCaptions[type];
        icon = kIcons[type];
    } else
        caption = dialogs.application_title.empty() ? title_of_program(state) : dialogs.application_title;

    // Enter presses OK when there is one, else Yes, else the first button.
    size_t default_button = 0;
    // For [Yes, No, OK] the default ends at 2, and for [No, Yes] it moves to 1. An OK already
    // chosen is never replaced by a later Yes.
    for (size_t i = 0; i < count; ++i)
        if (buttons[i].result == ResultOk || (buttons[i].result == ResultYes && buttons[default_button].result != ResultOk))
            default_button = i;
    const int result = dialogs.show({caption, text, icon, std::span(buttons.data(), count), default_button});
    // Only the low 16 bits of the presenter's result are returned.
    return result & 0xFFFF;
}

}
