#include "native/failure_messages.hpp"

#include <cstdio>
#include <string>

namespace basalt {

namespace {

void show(RuntimeState&, const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
}

}

void report_missing_library(RuntimeState& state, std::string_view library)
{
    show(state, "Can't find library \r" + std::string(library));
}

void report_missing_function(RuntimeState& state, std::string_view function)
{
    show(state, "Can't find function \r" + std::string(function));
}

}
