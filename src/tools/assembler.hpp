// The assembler: turns a program written in Basalt's assembler language into a
// payload, the byte image that the runtime executes. The language is described
// in docs/assembler.md; every statement, token and built-in function is parsed
// from the runtime's own tables.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace basalt {

// A source line that does not assemble. The message reads "LINE: what was
// expected, what was found".
struct AssemblyError : std::runtime_error {
    AssemblyError(int line_number, const std::string& message)
        : std::runtime_error(std::to_string(line_number) + ": " + message), line(line_number)
    {
    }
    int line;
};

// Assembles a source text; files named by directives are relative to base_dir.
std::vector<uint8_t> assemble(std::string_view source, const std::string& base_dir);

}
