// A built-in function's argument that gives a text, read where it lies: when
// the argument expression is just a string variable (global, local or
// parameter), the function reads the variable itself instead of a copy, which
// for long texts is most of the work. Anything that could change a variable
// while the function still evaluates its other arguments (a nested run of
// statements, a call, a library call, an object read) first makes the
// interpreter copy every such view into its argument's own string, so the
// function always sees the value the argument had when it was evaluated.
#pragma once

#include "exec/interpreter.hpp"

#include <string>
#include <string_view>

namespace basalt {

class ArgumentText {
public:
    // Evaluates the argument at the current position into places of its own
    // (LastNumber and LastString are left alone).
    explicit ArgumentText(Interpreter& interpreter);
    ~ArgumentText() { m_interpreter.m_argument_texts = m_outer; }
    ArgumentText(const ArgumentText&) = delete;
    ArgumentText& operator=(const ArgumentText&) = delete;

    std::string_view text() const { return m_text; }
    double number() const { return m_number; }
    uint8_t kind() const { return m_kind; }

private:
    friend class Interpreter;
    void hold()
    {
        if (m_viewing) {
            m_held.assign(m_text);
            m_text = m_held;
            m_viewing = false;
        }
    }

    Interpreter& m_interpreter;
    ArgumentText* m_outer;
    std::string_view m_text;
    std::string m_held;
    double m_number = 0;
    uint8_t m_kind = String;
    bool m_viewing = false;
};

}
