/*
 * Builds the two binding-failure messages, each with the library or function name after a carriage
 * return, and passes them to show_message.
 */
#include "native/failure_messages.hpp"

#include "ui/dialogs.hpp"

#include <string>

namespace basalt {

void report_missing_library(RuntimeState& state, std::string_view library)
{
    show_message(state, "Can't find library \r" + std::string(library));
}

void report_missing_function(RuntimeState& state, std::string_view function)
{
    show_message(state, "Can't find function \r" + std::string(function));
}

}
