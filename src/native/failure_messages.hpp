// The two messages of a failed binding, shown in the class library's message
// box. They are not errors of the program: it goes on after them.
#pragma once

#include "loader/runtime_state.hpp"

#include <string_view>

namespace basalt {

void report_missing_library(RuntimeState&, std::string_view library);
void report_missing_function(RuntimeState&, std::string_view function);

}
