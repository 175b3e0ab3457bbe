// The compiled form of statements and numeric expressions must behave exactly
// like the general path: same values, same stores, same errors. Random
// programs run both ways and are compared.
#include "exec/interpreter.hpp"
#include "values/value_store.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

using namespace basalt;

namespace {

using Bytes = std::vector<uint8_t>;

// A number compared by its bits: a NaN equals the same NaN, and -0 is not 0.
struct Bits {
    double value = 0;
    Bits& operator=(double x)
    {
        value = x;
        return *this;
    }
    bool operator==(const Bits& other) const { return std::memcmp(&value, &other.value, sizeof value) == 0; }
};

struct Outcome {
    std::string error;
    std::vector<size_t> error_positions;
    std::vector<ByteStore> globals;
    ByteStore doubles;
    ByteStore longs;
    ByteStore integers;
    std::vector<std::string> strings;
    std::vector<std::string> string_elements;
    std::vector<std::string> parameter_strings;
    std::vector<ByteStore> structures;
    std::vector<ByteStore> locals;
    std::string last_string;
    Bits last_number;
    Bits saved_number;
    uint8_t last_kind = 0;
    int32_t call_depth = 0;
    size_t returns = 0;
    bool operator==(const Outcome&) const = default;
};

// Everything, or only the statements and expressions of the scalar tiers
// (numeric assignments, field assignments, jumps, loops and calls whose
// expressions are made of variables, locals, parameters, fields, literals
// and operators).
enum class Focus { Everything, Scalar };

class ProgramMaker {
public:
    // Programs of every sort, or (Mix::Scalar) only of numeric assignments,
    // element assignments and conditional jumps whose expressions read
    // variables, constants and elements on whole-number subscripts: the
    // forms that run as scalar expressions.
    enum class Mix { Any, Scalar };
    explicit ProgramMaker(uint32_t seed, Mix mix = Mix::Any, Focus focus = Focus::Everything)
        : m_random(seed), m_focus(focus), m_scalar(mix == Mix::Scalar)
    {
    }

    // A function F(x AS DOUBLE, n AS LONG) = x * 2 + n at position 1 (its
    // chunk's length field); a subroutine H(a() AS DOUBLE, n AS LONG) that
    // adds n to a(1) at position 23; a subroutine G(a() AS DOUBLE or LONG,
    // n AS LONG, and sometimes a structure and a string t) of random
    // statements on its arguments (calls of H among them) at position 50,
    // given double array 0 or long array 1; then the main statements, from
    // main_start().
    static constexpr size_t kSubroutineH = 23;
    static constexpr size_t kSubroutineG = 50;

    Bytes program()
    {
        // F's and H's chunks, then the head of G's chunk (its length is
        // filled in below).
        Bytes code = {10, 21, 0, 0, 0, 14, 12, 7, 0, 2, 1, 2, 56, 12, 5, 1, 54, 11, 11, 11, 11, 11,
                      10, 26, 0, 0, 0, 12, 20, 0, 1, 2, 1, 1, 11, 12, 20, 0, 1, 2, 1, 1, 11, 12, 5, 1, 54, 11, 11,
                      10, 0, 0, 0, 0};
        m_g_array = pick(0, 1) == 0 ? 20 : 18;
        m_in_subroutine = true;
        const int body = m_focus == Focus::Scalar ? pick(2, 5) : pick(1, 4);
        for (int i = 0; i < body; ++i)
            subroutine_statement(code);
        m_in_subroutine = false;
        code.push_back(11);
        const uint32_t length = static_cast<uint32_t>(code.size() - kSubroutineG);
        std::memcpy(code.data() + kSubroutineG, &length, 4);
        recursive_function(code);
        m_main_start = code.size();
        declare_structures(code);
        const int statements = m_focus == Focus::Scalar ? pick(2, 8) : pick(1, 6);
        for (int i = 0; i < statements; ++i)
            statement(code);
        code.push_back(34);
        code.push_back(34);
        return code;
    }

    size_t main_start() const { return m_main_start; }

private:
    // A recursive function R(p AS KIND) after G, KIND one of Short,
    // Integer, Long, Double, at m_function_r:
    //     ifnot p < C1 goto a
    //     result EXPR (or p)          [let g.KIND.N = EXPR, sometimes]
    //     endbody
    // a:  ifnot p COMPARISON C2 goto b
    //     result p (or EXPR)          [endbody, sometimes]
    // b:  [result "ab"]
    //     result [EXPR OPERATOR] R(p - 1) [JOIN R(p - 2)] [OPERATOR EXPR]
    //     endbody                     (see recursion_argument)
    // EXPR reads p among other operands. Its callers pass (EXPR AND 7),
    // sometimes plus one half, so that every recursion ends.
    void recursive_function(Bytes& code)
    {
        static const uint8_t kinds[] = {KindShort, KindInteger, KindLong, KindDouble};
        m_r_kind = kinds[pick(0, 3)];
        const size_t start = code.size();
        code.insert(code.end(), {10, 0, 0, 0, 0});
        m_function_r = start + 1;
        m_in_function = true;
        auto parameter = [&] { code.insert(code.end(), {12, m_r_kind, 0}); };
        auto small_constant = [&] {
            code.insert(code.end(), {2, 2});
            u16(code, pick(-1, 3));
        };
        auto jump = [&](size_t& at) {
            code.insert(code.end(), {0, 0, 0, 0});
            at = code.size();
        };
        auto land = [&](size_t at) {
            const int32_t offset = static_cast<int32_t>(code.size() - at);
            std::memcpy(code.data() + at - 4, &offset, 4);
        };
        auto result = [&](bool alone) {
            code.push_back(14);
            if (alone) {
                parameter();
                code.push_back(11);
            } else {
                expression(code, 1);
            }
        };
        size_t to_a = 0;
        size_t to_b = 0;
        code.insert(code.end(), {0, 4});
        parameter();
        small_constant();
        code.insert(code.end(), {63, 11});
        jump(to_a);
        result(pick(0, 1) == 0);
        if (pick(0, 3) == 0) {
            code.push_back(1);
            code.push_back(static_cast<uint8_t>(pick(1, 7)));
            u16(code, pick(0, 3));
            expression(code, 0);
        }
        code.push_back(11);
        land(to_a);
        code.insert(code.end(), {0, 4});
        parameter();
        small_constant();
        static const uint8_t comparisons[] = {60, 61, 62, 63, 64, 65};
        code.push_back(comparisons[pick(0, 5)]);
        code.push_back(11);
        jump(to_b);
        result(pick(0, 2) != 0);
        if (pick(0, 1) == 0)
            code.push_back(11);
        land(to_b);
        static const uint8_t operators[] = {54, 55, 56, 50, 52};
        if (pick(0, 5) == 0) {
            // A string result first: the caller's pending string is kept
            // around the calls.
            code.insert(code.end(), {14, 2, 0, 2, 0, 'a', 'b', 11});
        }
        code.push_back(14);
        // Sometimes EXPR OPERATOR R(...) first, so that the second call's
        // operations take a value from below its arguments.
        const bool leading = pick(0, 3) == 0;
        if (leading)
            operand(code, 2);
        const int calls = pick(1, 2);
        for (int i = 0; i < calls; ++i) {
            call_r(code, [&] { recursion_argument(code, parameter, i + 1); });
            if (leading && i == 0)
                code.push_back(operators[pick(0, 4)]);
            if (i > 0) {
                static const uint8_t joining[] = {54, 54, 55, 56, 57, 50};
                code.push_back(joining[pick(0, 5)]);
            }
        }
        if (pick(0, 1) == 0) {
            operand(code, 2);
            code.push_back(operators[pick(0, 4)]);
        }
        code.insert(code.end(), {11, 11});
        m_in_function = false;
        const uint32_t length = static_cast<uint32_t>(code.size() - m_function_r);
        std::memcpy(code.data() + m_function_r, &length, 4);
    }

    // R's argument in its own calls, each smaller than p: p - STEP with STEP a
    // Byte, p + (-STEP) with a Short, p - 40000 with a Long (whole constants
    // of every width: the parameter, the sum and the store may be one
    // operation; not for a Short p, which would wrap around), or
    // p - (STEP + 0.5) (a fraction: they may not).
    template <typename Parameter>
    void recursion_argument(Bytes& code, Parameter parameter, int step)
    {
        parameter();
        int form = pick(0, 3);
        if (form == 2 && m_r_kind == KindShort)
            form = 0;
        switch (form) {
        case 0: code.insert(code.end(), {2, 1, static_cast<uint8_t>(step), 55}); break;
        case 1:
            code.insert(code.end(), {2, 2});
            u16(code, -step);
            code.push_back(54);
            break;
        case 2: code.insert(code.end(), {2, 5, 0x40, 0x9C, 0, 0, 55}); break;
        default: {
            const double fraction = step + 0.5;
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&fraction);
            code.insert(code.end(), {2, 7});
            code.insert(code.end(), raw, raw + 8);
            code.push_back(55);
            break;
        }
        }
        code.push_back(11);
    }

    // UserFunctionCall(5 R (KIND argument)), the result a Long or a Double.
    template <typename Argument>
    void call_r(Bytes& code, Argument argument)
    {
        code.insert(code.end(), {13, static_cast<uint8_t>(pick(0, 1) == 0 ? 5 : 7), 1});
        const uint32_t entry = static_cast<uint32_t>(m_function_r);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&entry);
        code.insert(code.end(), raw, raw + 4);
        code.push_back(m_r_kind);
        argument();
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    void u16(Bytes& code, int value)
    {
        code.push_back(static_cast<uint8_t>(value));
        code.push_back(static_cast<uint8_t>(value >> 8));
    }

    void call_head(Bytes& code, size_t address, uint8_t count)
    {
        code.insert(code.end(), {0, 3, count});
        const uint32_t entry = static_cast<uint32_t>(address);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&entry);
        code.insert(code.end(), raw, raw + 4);
    }

    // A by-value argument: usually a Long, sometimes a Double or a String
    // argument given a number.
    void value_argument(Bytes& code)
    {
        static const uint8_t kinds[] = {5, 5, 7, 0};
        code.push_back(kinds[pick(0, 3)]);
        expression(code, 0);
    }

    // structure declare s.0 (long, double, byte), s.1 with a random layout,
    // structure declare array 0 (3) (long, double); s.2 is never declared.
    // The elements' first fields hold 10, 20, 30, 40, so that reading the
    // wrong element shows.
    void declare_structures(Bytes& code)
    {
        code.insert(code.end(), {37, 0, 0, 1, 0, 0, KindLong, KindDouble, KindByte, 11});
        declare_random_structure(code);
        code.insert(code.end(), {37, 0, 0, 3, 2, 1, 3, 11, 0, 11, 0, 0, KindLong, KindDouble, 11});
        for (uint8_t k = 0; k < 4; ++k)
            code.insert(code.end(), {38, 63, 0, 0, 1, 2, 1, k, 11, KindLong, 0, 0, 2, 1, static_cast<uint8_t>(10 * k + 10), 11});
    }

    // structure declare s.1 (1 to 3 numeric fields, or a fixed string first):
    // the field positions change from one declaration to the next.
    void declare_random_structure(Bytes& code)
    {
        code.insert(code.end(), {37, 0, 0, 1, 1, 0});
        if (pick(0, 3) == 0)
            code.insert(code.end(), {KindFixedString, 2, 1, static_cast<uint8_t>(pick(0, 5)), 11});
        const int fields = pick(1, 3);
        for (int i = 0; i < fields; ++i)
            code.push_back(static_cast<uint8_t>(pick(1, 7)));
        code.push_back(11);
    }

    // A field of a structure (s.0, s.1 or the undeclared s.2) read or
    // assigned as a random kind: the layout and the bytes decide whether it
    // fits. Field 3 and beyond do not exist.
    void field(Bytes& code, bool signed_field)
    {
        code.push_back(static_cast<uint8_t>(pick(1, 7)));
        const int number = pick(0, 5) == 0 ? pick(0, 4) : pick(0, 2);
        u16(code, signed_field && pick(0, 20) == 0 ? -1 : number);
    }

    // Subscripts of an element of structure array 0 (or of the undeclared
    // array 1): mostly one, sometimes none or two.
    void structure_element(Bytes& code, int depth)
    {
        u16(code, pick(0, 9) == 0 ? 1 : 0);
        const int count = pick(0, 5) == 0 ? pick(0, 2) : 1;
        code.push_back(static_cast<uint8_t>(count));
        for (int i = 0; i < count; ++i)
            expression(code, depth + 1);
    }

    // A subscript: mostly one the compiled code reads without evaluating it
    // as an expression (a whole-number variable, now and then a local one,
    // alone or plus or minus a constant; a constant alone, often one of 0 to
    // 5, as the arrays have 4 elements in their first dimension), else any
    // expression.
    void subscript(Bytes& code, int depth)
    {
        auto constant = [&]() {
            if (pick(0, 2) == 0) {
                const double values[] = {1, -0.0, 0.5, 3e9, -2, 2147483647};
                const double v = values[pick(0, 5)];
                uint8_t raw[8];
                std::memcpy(raw, &v, 8);
                code.insert(code.end(), {2, 7});
                code.insert(code.end(), raw, raw + 8);
            } else {
                // 100 and 1500 lie beyond the stores: a read fails, a write
                // grows the store or passes its limit.
                const int32_t values[] = {1, 2, -1, 0, 3, 2147483647, -2147483647 - 1, 100, 1500};
                const int32_t v = values[pick(0, 8)];
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
                code.insert(code.end(), {2, 5});
                code.insert(code.end(), raw, raw + 4);
            }
        };
        switch (pick(0, 7)) {
        case 0:
        case 1:
            expression(code, depth);
            return;
        case 2:
        case 3:
            code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 5))});
            break;
        case 4:
            constant();
            break;
        default:
            // A global beyond the stores (40) now and then: it reads as 0.
            code.push_back(pick(0, m_scalar ? 30 : 7) == 0 ? 42 : 1);
            code.push_back(static_cast<uint8_t>(pick(1, 5)));
            u16(code, pick(0, 11) == 0 ? 40 : pick(0, 3));
            if (pick(0, m_scalar ? 7 : 2) == 0) {
                // Beyond the 32-bit range as soon as the variable is not 0.
                const int32_t v = pick(0, 1) == 0 ? 2147483647 : -2147483647;
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
                code.insert(code.end(), {2, 5, raw[0], raw[1], raw[2], raw[3], 54});
            } else if (pick(0, 1) == 0) {
                constant();
                code.push_back(pick(0, 1) == 0 ? 54 : 55);
            }
            break;
        }
        code.push_back(11);
    }

    // redim [preserve] double 0 (N), or long 1 (LOW to HIGH, N): the arrays
    // move within their stores while compiled code reads and writes them.
    void redeclare(Bytes& code)
    {
        code.insert(code.end(), {0, 56});
        if (pick(0, 1) == 0) {
            code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 5)), 11, 0, 11});
            code.insert(code.end(), {static_cast<uint8_t>(pick(0, 1) == 0 ? 0 : 11), 7, 0, 0});
        } else {
            const int32_t low = pick(-1, 1);
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&low);
            code.insert(code.end(), {2, 5, raw[0], raw[1], raw[2], raw[3], 11, 9});
            code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 2)), 11, 0});
            code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 4)), 11, 0, 11});
            code.insert(code.end(), {static_cast<uint8_t>(pick(0, 1) == 0 ? 0 : 11), 5, 1, 0});
        }
    }

    // The pieces of an append, each followed by Add, and the end: a string
    // literal, a global string variable, NumToStr of a numeric expression, a
    // string parameter (in G), or a number (not an append); one piece or two.
    void append_piece(Bytes& code)
    {
        const int count = pick(0, 2) == 0 ? 2 : 1;
        for (int i = 0; i < count; ++i) {
            switch (pick(0, m_in_subroutine ? 5 : 4)) {
            case 0: code.insert(code.end(), {2, 0, 2, 0, 'a', 'b'}); break;
            case 1: code.insert(code.end(), {2, 0, 0, 0}); break;
            case 2: code.insert(code.end(), {1, 0, static_cast<uint8_t>(pick(0, 4)), 0}); break;
            case 3: code.insert(code.end(), {2, 1, 7}); break;
            case 4:
                code.insert(code.end(), {6, 1});
                expression(code, 2);
                break;
            default: code.insert(code.end(), {12, 0, static_cast<uint8_t>(pick(0, 1) == 0 ? 1 : 3)}); break;
            }
            code.push_back(54);
        }
        code.push_back(11);
    }

    // A string expression: a literal or a global string variable.
    void string_expression(Bytes& code)
    {
        if (pick(0, 1) == 0)
            code.insert(code.end(), {2, 0, 1, 0, 'q', 11});
        else
            code.insert(code.end(), {1, 0, static_cast<uint8_t>(pick(0, 3)), 0, 11});
    }

    // Statements of G: assignments to its by-value and by-reference
    // arguments (its structure's fields among them) and to its locals,
    // appends to its string arguments, conditional jumps, and calls of H with
    // G's array passed on.
    void subroutine_statement(Bytes& code)
    {
        static const int kScalar[] = {6, 6, 4, 2, 0, 7, 1, 9, 9};
        switch (m_focus == Focus::Scalar ? kScalar[pick(0, 8)] : pick(0, 10)) {
        case 10: // redim of both arrays, G's among them
            redeclare(code);
            break;
        case 9: { // letarg p.CODE.0(S) = p.CODE.0(S') OPERATOR ..., mostly with S' = S and the same CODE
            // S: a subscript, often a global Integer or Long plus a constant;
            // S' the same, or the same variable with another constant, or
            // another variable with the same constant, or any subscript.
            const uint8_t variable_kind = pick(0, 1) == 0 ? KindInteger : KindLong;
            const int variable = pick(0, 3);
            const int32_t addends[] = {0, 1, -1, 2147483647};
            const int32_t addend = addends[pick(0, 3)];
            const bool term = pick(0, 2) != 0;
            auto place = [&](int index, int32_t constant) {
                if (!term) {
                    subscript(code, 1);
                    return;
                }
                code.push_back(1);
                code.push_back(variable_kind);
                u16(code, index);
                if (constant != 0) {
                    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&constant);
                    code.insert(code.end(), {2, 5, raw[0], raw[1], raw[2], raw[3], 54});
                }
                code.push_back(11);
            };
            Bytes first;
            {
                Bytes saved;
                saved.swap(code);
                place(variable, addend);
                first.swap(code);
                code.swap(saved);
            }
            code.insert(code.end(), {12, m_g_array, 0, 1});
            code.insert(code.end(), first.begin(), first.end());
            const int other = pick(0, 9);
            code.insert(code.end(), {12, other == 0 ? static_cast<uint8_t>(m_g_array == 20 ? 18 : 20) : m_g_array, 0, 1});
            if (other == 1)
                subscript(code, 1);
            else if (other == 2)
                place(variable, static_cast<int32_t>(static_cast<uint32_t>(addend) + 1)); // wraps at the top
            else if (other == 3)
                place((variable + 1) % 4, addend);
            else
                code.insert(code.end(), first.begin(), first.end());
            // The rest: whole operands (Integer and Long globals, whole
            // literals, the Long parameter) with the operators of the whole
            // tier, or any operand.
            const int steps = pick(0, 2);
            m_scalar_only = pick(0, 3) != 0;
            for (int i = 0; i < steps; ++i) {
                switch (pick(0, 4)) {
                case 0: {
                    const int32_t values[] = {1, 3, 1048575, 2147483647, -2147483647 - 1, 65535};
                    const int32_t value = values[pick(0, 5)];
                    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
                    code.insert(code.end(), {2, 5, raw[0], raw[1], raw[2], raw[3]});
                    break;
                }
                case 1:
                    code.insert(code.end(), {1, static_cast<uint8_t>(pick(0, 1) == 0 ? KindInteger : KindLong),
                                             static_cast<uint8_t>(pick(0, 3)), 0});
                    break;
                case 2: code.insert(code.end(), {12, 5, 1}); break;
                default: operand(code, 1); break;
                }
                static const uint8_t operators[] = {50, 51, 52, 54, 55, 56, 57, 59, 74};
                code.push_back(operators[pick(0, sizeof operators - 1)]);
            }
            m_scalar_only = false;
            code.push_back(11);
            break;
        }
        case 7: // for l.KIND.3 = ... next
            loop(code, 42);
            break;
        case 8:
        case 6: // let l.KIND.N = expr
            local_assignment(code);
            break;
        case 5: { // letarg p.string.N = p.string.M + PIECE, mostly with M = N
            const uint8_t target = pick(0, 1) == 0 ? 1 : 3;
            code.insert(code.end(), {12, 0, target, 12, 0});
            code.push_back(pick(0, 3) == 0 ? static_cast<uint8_t>(pick(0, 1) == 0 ? 1 : 3) : target);
            append_piece(code);
            break;
        }
        case 4: // letarg p.29.2.KIND.FIELD = expr
            code.insert(code.end(), {12, 29, 2, 37, 63});
            field(code, false);
            expression(code, 0);
            break;
        case 3: // call H (its array passed on from parameter 0 when a double one, value)
            call_head(code, kSubroutineH, 2);
            if (m_g_array == 20)
                code.insert(code.end(), {20, 0xFF, 0xFF, 0});
            else
                code.insert(code.end(), {20, 0, 0});
            value_argument(code);
            break;
        case 0: // letarg p.long.1 = expr
            code.insert(code.end(), {12, 5, 1});
            expression(code, 0);
            break;
        case 1: // letarg p.CODE.0(expr or constant) = expr
            code.insert(code.end(), {12, m_g_array, 0, 1});
            subscript(code, 1);
            expression(code, 0);
            break;
        default: // ifnot expr goto: over a local assignment or +0
            conditional_jump(code, [&] { local_assignment(code); });
            break;
        }
    }

    void local_assignment(Bytes& code)
    {
        const uint8_t kind = static_cast<uint8_t>(pick(1, 7));
        const int index = pick(0, 2);
        code.push_back(42);
        code.push_back(kind);
        u16(code, index);
        switch (pick(0, 2)) {
        case 0: whole_expression(code, 42); break;
        case 1: linear_expression(code, 42, kind, index); break;
        default: expression(code, 0); break;
        }
    }

    void global_assignment(Bytes& code)
    {
        const uint8_t kind = static_cast<uint8_t>(pick(1, 7));
        const int index = pick(0, 2);
        code.push_back(1);
        code.push_back(kind);
        u16(code, index);
        switch (pick(0, 3)) {
        case 0: whole_expression(code, 1); break;
        case 1: linear_expression(code, 1, kind, index); break;
        default: expression(code, 0); break;
        }
    }

    // One operand, then operators each with a constant or a variable (of the
    // scope, or global), or alone: the linear programs of both tiers
    // (`v = v * 31 + i mod 65521`, `v = i * 0.5 + v`, `(i \ 3) and 1023`).
    // The first operand is often the assigned variable (`kind`, `index`).
    void linear_expression(Bytes& code, uint8_t scope, uint8_t kind, int index)
    {
        static const uint8_t kinds[] = {KindInteger, KindLong, KindDouble};
        auto variable = [&](uint8_t variable_scope) {
            code.push_back(variable_scope);
            code.push_back(kinds[pick(0, 2)]);
            u16(code, pick(0, 2));
        };
        auto constant = [&] {
            if (pick(0, 2) == 0) {
                const double values[] = {0.5, -2.5, 1e308, 3e9, -0.0, 0.1};
                const double value = values[pick(0, 5)];
                uint8_t raw[8];
                std::memcpy(raw, &value, 8);
                code.insert(code.end(), {2, 7});
                code.insert(code.end(), raw, raw + 8);
            } else {
                const int32_t values[] = {3, 31, 65521, 0, -1, 1023, 2147483647, -2147483647 - 1, 1};
                const int32_t value = values[pick(0, 8)];
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
                code.insert(code.end(), {2, 5});
                code.insert(code.end(), raw, raw + 4);
            }
        };
        auto operand = [&] {
            const int choice = pick(0, 5);
            if (choice < 2)
                constant();
            else if (choice < 4 || scope == 1)
                variable(1);
            else
                variable(scope);
        };
        // Integer or Long globals, mostly inside their stores (0 … 3),
        // now and then beyond them (40).
        auto whole_global = [&] {
            code.insert(code.end(), {1, static_cast<uint8_t>(pick(0, 1) == 0 ? KindInteger : KindLong)});
            u16(code, pick(0, 6) == 0 ? 40 : pick(0, 3));
        };
        auto whole_constant = [&] {
            const int32_t values[] = {3, 31, 65521, 1023, 0, -1, 2, -3, 2147483647, -2147483647 - 1};
            const int32_t value = values[pick(0, 9)];
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            code.insert(code.end(), {2, 5});
            code.insert(code.end(), raw, raw + 4);
        };
        if (pick(0, 5) == 0) {
            // (x * c + w) mod m and (w \ c) and m on whole globals, the
            // first operand often the assigned variable
            if (pick(0, 1) == 0 && kind >= KindInteger && kind != KindDouble && scope == 1) {
                code.insert(code.end(), {1, kind});
                u16(code, index);
            } else {
                whole_global();
            }
            whole_constant();
            if (pick(0, 1) == 0) {
                code.push_back(56);
                whole_global();
                code.push_back(54);
                whole_constant();
                code.push_back(59);
            } else {
                code.push_back(74);
                whole_constant();
                code.push_back(50);
            }
        } else if (pick(0, 5) == 0) {
            // v = w * c + v, on a Double v now and then
            variable(pick(0, 1) == 0 ? 1 : scope);
            constant();
            code.push_back(56);
            code.insert(code.end(), {scope, KindDouble});
            u16(code, pick(0, 1) == 0 ? index : pick(0, 2));
            code.push_back(54);
        } else if (pick(0, 1) == 0 && kind >= KindInteger) {
            code.push_back(scope);
            code.push_back(kind);
            u16(code, index);
        } else {
            operand();
        }
        const int steps = pick(0, 3);
        for (int i = 0; i < steps; ++i) {
            static const uint8_t operators[] = {54, 55, 56, 57, 50, 51, 52, 59, 74, 60, 61, 62, 63, 64, 65, 54, 56};
            if (pick(0, 7) == 0) {
                code.push_back(pick(0, 1) == 0 ? 53 : 73);
            } else {
                operand();
                code.push_back(operators[pick(0, sizeof operators - 1)]);
            }
        }
        code.push_back(11);
    }

    // Integer and Long variables of a scope and whole literals with the
    // operators that keep whole numbers: the whole tier's statements.
    void whole_expression(Bytes& code, uint8_t scope)
    {
        auto whole_operand = [&] {
            if (pick(0, 2) == 0) {
                const int32_t values[] = {1, 3, -2, 1000, 2147483647, -2147483647 - 1, 65535};
                const int32_t value = values[pick(0, 6)];
                const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
                code.insert(code.end(), {2, 5});
                code.insert(code.end(), raw, raw + 4);
            } else {
                code.push_back(scope);
                code.push_back(pick(0, 1) == 0 ? 3 : 5);
                u16(code, pick(0, 2));
            }
        };
        whole_operand();
        const int steps = pick(1, 2);
        for (int i = 0; i < steps; ++i) {
            static const uint8_t whole_operators[] = {50, 51, 54, 55, 56, 59, 60, 62, 63, 74};
            whole_operand();
            code.push_back(whole_operators[pick(0, sizeof whole_operators - 1)]);
        }
        code.push_back(11);
    }

    // ifnot expr goto LABEL, LABEL either right after it or after the
    // statements that `skipped` adds.
    template <typename Skipped>
    void conditional_jump(Bytes& code, Skipped skipped)
    {
        code.insert(code.end(), {0, 4});
        if (pick(0, 3) == 0)
            linear_expression(code, m_in_subroutine && pick(0, 1) == 0 ? 42 : 1, KindDouble, pick(0, 2));
        else
            expression(code, 0);
        jump_offset(code, skipped, pick(0, 1) == 0);
    }

    // goto LABEL over the statements that `skipped` adds.
    template <typename Skipped>
    void jump(Bytes& code, Skipped skipped)
    {
        code.insert(code.end(), {0, 5});
        jump_offset(code, skipped, false);
    }

    template <typename Skipped>
    void jump_offset(Bytes& code, Skipped skipped, bool to_the_next)
    {
        const size_t at = code.size();
        code.insert(code.end(), {0, 0, 0, 0});
        if (to_the_next)
            return;
        skipped();
        const uint32_t offset = static_cast<uint32_t>(code.size() - (at + 4));
        std::memcpy(code.data() + at, &offset, 4);
    }

    // for g.KIND.3 (or l.KIND.3) = START to LIMIT step STEP: a body of
    // assignments to the other variables and jumps, then next.
    void loop(Bytes& code, uint8_t scope)
    {
        const int kind = pick(1, 7);
        code.insert(code.end(), {0, 7, scope, static_cast<uint8_t>(kind), 3, 0});
        code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 5))});
        if (pick(0, 1) == 0) {
            // Limits that are not whole.
            const double limits[] = {2.5, -1.5, 0.5, 4.75};
            const double limit = limits[pick(0, 3)];
            uint8_t raw[8];
            std::memcpy(raw, &limit, 8);
            code.insert(code.end(), {11, 2, 7});
            code.insert(code.end(), raw, raw + 8);
            code.push_back(11);
        } else {
            code.insert(code.end(), {11, 2, 1, static_cast<uint8_t>(pick(0, 9)), 11});
        }
        const double steps[] = {1, 2, -1, 3, 0, 1.5, 1000000, -2.5};
        // Byte and Word wrap below zero, so their loops only count up.
        const int upward[] = {0, 1, 3, 4, 5, 6};
        const double step = steps[kind == 1 || kind == 4 ? upward[pick(0, 5)] : pick(0, 7)];
        uint8_t raw[8];
        std::memcpy(raw, &step, 8);
        code.insert(code.end(), {2, 7});
        code.insert(code.end(), raw, raw + 8);
        code.push_back(11);
        const size_t skip = code.size();
        code.insert(code.end(), {0, 0, 0, 0});
        const size_t top = code.size();
        const int body = pick(1, 3);
        auto assignment = [&] {
            if (scope == 42 && pick(0, 1) == 0)
                local_assignment(code);
            else
                global_assignment(code);
        };
        for (int i = 0; i < body; ++i) {
            switch (pick(0, 5)) {
            case 0:
            case 1:
                conditional_jump(code, assignment);
                break;
            case 2:
                jump(code, assignment);
                break;
            default:
                assignment();
                break;
            }
        }
        code.insert(code.end(), {0, 8});
        const int32_t back = static_cast<int32_t>(top) - static_cast<int32_t>(code.size() + 4);
        const uint8_t* raw_back = reinterpret_cast<const uint8_t*>(&back);
        code.insert(code.end(), raw_back, raw_back + 4);
        const uint32_t forward = static_cast<uint32_t>(code.size() - (skip + 4));
        std::memcpy(code.data() + skip, &forward, 4);
    }

    // G's array argument: ref 20 0 (double array 0) or ref 18 1 (long array
    // 1); now and then a reference G reads as an array all the same: array 2
    // (never declared), array 200 (no such array: an error) or structure 0.
    void g_array(Bytes& code)
    {
        switch (pick(0, 11)) {
        case 0: code.insert(code.end(), {m_g_array, 2, 0}); return;
        case 1: code.insert(code.end(), {m_g_array, 200, 0}); return;
        case 2: code.insert(code.end(), {29, 0, 0, 37}); return;
        default: break;
        }
        if (m_g_array == 20)
            code.insert(code.end(), {20, 0, 0});
        else
            code.insert(code.end(), {18, 1, 0});
    }

    void statement(Bytes& code)
    {
        static const int scalar_statements[] = {0, 1, 1, 2, 15};
        static const int kScalar[] = {0, 0, 6, 6, 2, 4, 11, 12, 13};
        switch (m_scalar                     ? scalar_statements[pick(0, 4)]
                : m_focus == Focus::Scalar ? kScalar[pick(0, 8)]
                                           : pick(0, 14)) {
        case 15:
            accumulation(code);
            break;
        case 14: // ifnot STRING COMPARISON goto, or ifnot Length(STRING) COMPARISON constant goto, over a g.long.0 += 1
            code.insert(code.end(), {0, 4});
            if (pick(0, 1) == 0) {
                string_operand(code);
                string_operand(code);
            } else {
                code.insert(code.end(), {6, 14});
                string_operand(code);
                code.insert(code.end(), {11, 2, 1, static_cast<uint8_t>(pick(0, 3))});
            }
            code.push_back(static_cast<uint8_t>(pick(60, 65)));
            code.insert(code.end(), {11, 13, 0, 0, 0, 1, 5, 0, 0, 1, 5, 0, 0, 2, 1, 1, 54, 11});
            break;
        case 13: // goto over a statement
            jump(code, [&] { statement(code); });
            break;
        case 12: // a local outside a call (an error), or ifnot over a statement
            if (pick(0, 5) == 0)
                local_assignment(code);
            else
                conditional_jump(code, [&] { statement(code); });
            break;
        case 11:
            loop(code, 1);
            break;
        case 10: { // general assignments that read string variables around the appends
            const uint8_t n = static_cast<uint8_t>(pick(0, 3));
            const uint8_t m = static_cast<uint8_t>(pick(0, 4));
            const uint8_t k = static_cast<uint8_t>(pick(0, 3));
            switch (pick(0, 5)) {
            case 0: code.insert(code.end(), {1, 5, n, 0, 6, 14, 1, 0, m, 0, 11, 11}); break; // Length
            case 1: code.insert(code.end(), {1, 0, n, 0, 6, 17, 1, 0, m, 0, 11, 11}); break; // TrimLeft
            case 2: code.insert(code.end(), {1, 0, n, 0, 6, 14, 1, 0, m, 0, 11, 11}); break; // a number to a string
            case 3: code.insert(code.end(), {1, 0, n, 0, 2, 0, 1, 0, 'q', 1, 0, m, 0, 54, 11}); break;
            case 4: code.insert(code.end(), {1, 7, n, 0, 6, 98, 1, 0, m, 0, 11, 1, 0, k, 0, 11, 11}); break; // CountOf
            default: code.insert(code.end(), {3, 0, 0, 0, 1, 2, 1, k, 11, 6, 6, 1, 0, m, 0, 11, 11}); break; // CodeOf
            }
            break;
        }
        case 9: { // letelement a.string.0(expr) = a.string.0(expr') + PIECE, mostly with expr' = expr
            Bytes subscript;
            expression(subscript, 1);
            code.insert(code.end(), {3, 0, 0, 0, 1});
            code.insert(code.end(), subscript.begin(), subscript.end());
            code.insert(code.end(), {3, 0, 0, 0, 1});
            if (pick(0, 3) == 0)
                expression(code, 1);
            else
                code.insert(code.end(), subscript.begin(), subscript.end());
            append_piece(code);
            break;
        }
        case 6: // structure s.I.KIND.FIELD = expr
            code.insert(code.end(), {37, 63});
            u16(code, pick(0, 9) == 0 ? 2 : pick(0, 1));
            field(code, false);
            expression(code, 0);
            break;
        case 7: // structureelement sa.N.KIND.FIELD(SUBSCRIPTS) = expr
            code.insert(code.end(), {38, 63});
            structure_element(code, 0);
            field(code, false);
            expression(code, 0);
            break;
        case 8:
            declare_random_structure(code);
            break;
        case 5: // endbody outside a call (an error), a result there, an element of an array parameter read there (an error), or a call of H from the main code
            if (pick(0, 7) == 0) {
                code.insert(code.end(), {1, 5, 0, 0, 12, m_g_array, 0, 1});
                subscript(code, 1);
                code.insert(code.end(), {2, 1, 1, 54, 11});
            } else if (pick(0, 5) == 0) {
                code.push_back(14);
                expression(code, 0);
                if (pick(0, 1) == 0)
                    code.push_back(11);
            } else if (pick(0, 3) == 0) {
                code.push_back(11);
            } else {
                call_head(code, kSubroutineH, 2);
                code.insert(code.end(), {20, 0, 0});
                value_argument(code);
            }
            break;
        case 4: // call G (its array, value), sometimes with ref s.I or ref sa.0(expr)
            if (pick(0, 1) == 0) {
                call_head(code, kSubroutineG, 2);
                g_array(code);
                value_argument(code);
            } else {
                call_head(code, kSubroutineG, 4);
                g_array(code);
                value_argument(code);
                if (pick(0, 1) == 0) {
                    code.insert(code.end(), {29, 0, 0, 38, 1});
                    if (pick(0, 1) == 0)
                        code.insert(code.end(), {2, 1, static_cast<uint8_t>(pick(0, 3)), 11});
                    else
                        expression(code, 1);
                } else {
                    code.insert(code.end(), {29, static_cast<uint8_t>(pick(0, 3) == 0 ? 2 : pick(0, 1)), 0, 37});
                }
                code.push_back(0);
                string_expression(code);
            }
            break;
        case 3: { // let g.string.N = g.string.M + PIECE, mostly with M = N
            const int target = pick(0, 4); // 4 was never declared
            code.push_back(1);
            code.push_back(0);
            u16(code, target);
            code.push_back(1);
            code.push_back(0);
            u16(code, pick(0, 3) == 0 ? pick(0, 4) : target);
            append_piece(code);
            break;
        }
        case 0: // let g.KIND.N = expr
            if (pick(0, 2) == 0) {
                global_assignment(code);
                break;
            }
            code.push_back(1);
            code.push_back(static_cast<uint8_t>(pick(1, 7)));
            u16(code, pick(0, 3));
            expression(code, 0);
            break;
        case 1:
            if (pick(0, 9) == 0) {
                redeclare(code);
                break;
            }
            if (pick(0, 1) == 0) { // letelement a.double.0(SUBSCRIPT) = expr
                code.insert(code.end(), {3, 7, 0, 0, 1});
                subscript(code, 0);
            } else { // letelement a.long.1(SUBSCRIPT, SUBSCRIPT) = expr
                code.insert(code.end(), {3, 5, 1, 0, 2});
                subscript(code, 0);
                subscript(code, 0);
            }
            expression(code, 0);
            break;
        default: // ifnot expr goto +0
            code.insert(code.end(), {0, 4});
            expression(code, 0);
            code.insert(code.end(), {0, 0, 0, 0});
            break;
        }
    }

    // An element of the double array 0, of the two-dimensional long array 1
    // or of the integer array 0.
    void element(Bytes& code, int depth)
    {
        switch (pick(0, 2)) {
        case 0:
            code.insert(code.end(), {3, 7, 0, 0, 1});
            subscript(code, depth);
            break;
        case 1:
            code.insert(code.end(), {3, 5, 1, 0, 2});
            subscript(code, depth);
            subscript(code, depth);
            break;
        default:
            code.insert(code.end(), {3, 3, 0, 0, 1});
            subscript(code, depth);
            break;
        }
    }

    // Sums of a global Double and elements: let g.double.N = g.double.M + E,
    // E + g.double.M, g.double.M + E * E' or E * E' + g.double.M, mostly with
    // M = N (now and then the last global of the store, or one beyond it,
    // which reads as 0 and grows the store when stored); or an element of the
    // integer array assigned.
    void accumulation(Bytes& code)
    {
        if (pick(0, 5) == 0) {
            code.insert(code.end(), {3, 3, 0, 0, 1});
            subscript(code, 0);
            expression(code, 0);
            return;
        }
        const int edges[] = {7, 9, 10};
        const int target = pick(0, 9) == 0 ? edges[pick(0, 1)] : pick(0, 3);
        const int read = pick(0, 3) == 0 ? (pick(0, 3) == 0 ? edges[pick(0, 2)] : pick(0, 3)) : target;
        code.insert(code.end(), {1, 7});
        u16(code, target);
        auto global = [&] {
            code.insert(code.end(), {1, 7});
            u16(code, read);
        };
        const bool product = pick(0, 1) == 0;
        const bool global_first = pick(0, 1) == 0;
        if (global_first)
            global();
        element(code, 1);
        if (product) {
            element(code, 1);
            code.push_back(56);
        }
        if (!global_first)
            global();
        code.push_back(54);
        code.push_back(11);
    }

    // l.KIND.N: a local of the running call, of any numeric kind (outside a
    // call, an error).
    void local(Bytes& code)
    {
        code.push_back(42);
        code.push_back(static_cast<uint8_t>(pick(1, 7)));
        u16(code, pick(0, 2));
    }

    // A literal of any numeric type.
    void literal(Bytes& code)
    {
        const int type = pick(1, 7);
        code.push_back(2);
        code.push_back(static_cast<uint8_t>(type));
        const int width = type == 1 ? 1 : (type == 2 || type == 4) ? 2 : type == 7 ? 8 : 4;
        if (type == 7) {
            // Also the edges of the whole-number tier: the 32-bit range,
            // products beyond 2^53, a negative zero.
            const double values[] = {0, 1, -1, 0.5, 2.5, 3e9, 1e308, 7, -0.0, 2147483647, -2147483648, 65536, 3e15};
            double v = values[pick(0, 12)];
            uint8_t raw[8];
            std::memcpy(raw, &v, 8);
            code.insert(code.end(), raw, raw + 8);
        } else {
            for (int i = 0; i < width; ++i)
                code.push_back(static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : (i == 0 ? pick(0, 9) : 0)));
        }
    }

    // An operand of the scalar tiers: a literal, a global, a field of a
    // structure, a nested term, and in G a local, a parameter or a field of
    // the structure passed by reference.
    void scalar_operand(Bytes& code, int depth)
    {
        switch (pick(0, m_in_subroutine ? 8 : 5)) {
        case 0: literal(code); break;
        case 1:
        case 2: // g.KIND.N
            code.push_back(1);
            code.push_back(static_cast<uint8_t>(pick(1, 7)));
            u16(code, pick(0, 3));
            break;
        case 3: // s.I.KIND.FIELD
            code.push_back(37);
            u16(code, pick(0, 9) == 0 ? 2 : pick(0, 1));
            code.push_back(1);
            field(code, true);
            break;
        case 4:
            if (depth > 2)
                literal(code);
            else
                term(code, depth + 1);
            break;
        case 5:
            if (!m_in_subroutine) { // a local outside a call
                local(code);
                break;
            }
            [[fallthrough]];
        case 6:
            local(code);
            break;
        case 7:
            if (depth <= 2 && pick(0, 2) == 0) { // p.CODE.0(SUBSCRIPT)
                code.insert(code.end(), {12, m_g_array, 0, 1});
                subscript(code, depth + 1);
            } else { // p.KIND.1
                code.insert(code.end(), {12, static_cast<uint8_t>(pick(0, 1) == 0 ? 5 : 7), 1});
            }
            break;
        default: // p.29.2.KIND.FIELD
            code.insert(code.end(), {12, 29, 2, 37});
            field(code, true);
            break;
        }
    }

    void operand(Bytes& code, int depth)
    {
        if (m_in_function && pick(0, 2) == 0) { // p.KIND.0 of R
            code.insert(code.end(), {12, m_r_kind, 0});
            return;
        }
        if (m_scalar_only) {
            scalar_operand(code, depth);
            return;
        }
        if (m_in_subroutine ? pick(0, 4) == 0 : pick(0, 60) == 0) {
            local(code);
            return;
        }
        if (m_function_r != 0 && !m_in_function && depth < 3 && pick(0, 7) == 0) { // R((expr AND 7) [+ 0.5])
            call_r(code, [&] {
                term(code, depth + 1);
                code.insert(code.end(), {2, 1, 7, 50});
                if (pick(0, 1) == 0) {
                    const double half = 0.5;
                    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&half);
                    code.insert(code.end(), {2, 7});
                    code.insert(code.end(), raw, raw + 8);
                    code.push_back(54);
                }
                code.push_back(11);
            });
            return;
        }
        if (m_in_subroutine && pick(0, 3) == 0) {
            if (pick(0, 3) == 0) { // l.KIND.N
                code.push_back(42);
                code.push_back(static_cast<uint8_t>(pick(1, 7)));
                u16(code, pick(0, 3));
            } else if (pick(0, 2) == 0) { // p.29.2.KIND.FIELD
                code.insert(code.end(), {12, 29, 2, 37});
                field(code, true);
            } else if (depth > 2 || pick(0, 1) == 0) { // p.long.1
                code.insert(code.end(), {12, 5, 1});
            } else { // p.CODE.0(expr or constant)
                code.insert(code.end(), {12, m_g_array, 0, 1});
                subscript(code, depth + 1);
            }
            return;
        }
        static const int scalar_operands[] = {0, 1, 9, 2, 3, 3, 7};
        switch (m_scalar ? scalar_operands[pick(0, depth > 2 ? 2 : 6)] : depth > 2 ? pick(0, 1) : pick(0, 10)) {
        case 10: // two strings compared, or Length of a string
            if (pick(0, 2) == 0) {
                code.insert(code.end(), {6, 14});
                string_operand(code);
                code.push_back(11);
            } else {
                string_operand(code);
                string_operand(code);
                code.push_back(static_cast<uint8_t>(pick(60, 65)));
            }
            break;
        case 7:
        case 8: // a parenthesised term: in postfix, its tokens in place
            term(code, depth + 1);
            break;
        case 5: // s.I.KIND.FIELD
            code.push_back(37);
            u16(code, pick(0, 9) == 0 ? 2 : pick(0, 1));
            code.push_back(1);
            field(code, true);
            break;
        case 6: // sa.N.KIND.FIELD(SUBSCRIPTS)
            code.push_back(38);
            structure_element(code, depth);
            field(code, true);
            break;
        case 0:
            literal(code);
            break;
        case 1:
        case 9: // a global variable
            code.push_back(1);
            code.push_back(static_cast<uint8_t>(pick(1, 7)));
            u16(code, pick(0, 3));
            break;
        case 2: // element of the double array
            code.insert(code.end(), {3, 7, 0, 0, 1});
            subscript(code, depth + 1);
            break;
        case 3: // element of the two-dimensional long array
            code.insert(code.end(), {3, 5, 1, 0, 2});
            subscript(code, depth + 1);
            subscript(code, depth + 1);
            break;
        default: // F(expr, expr)
            code.insert(code.end(), {13, 5, 2, 1, 0, 0, 0, 7});
            expression(code, depth + 1);
            code.push_back(5);
            expression(code, depth + 1);
            break;
        }
    }

    // A string read where it lies: a global string variable (4 was never
    // declared), a literal (prefixes of each other, a byte above 127), a
    // string parameter (outside a call: an error), a local (no frame in the
    // main code, none declared in G).
    void string_operand(Bytes& code)
    {
        const int choice = pick(0, 19);
        if (choice < 8) {
            code.insert(code.end(), {1, 0, static_cast<uint8_t>(pick(0, 9) == 0 ? 4 : pick(0, 3)), 0});
        } else if (choice < 17) {
            static const char* const literals[] = {"", "x", "xa", "yz", "\xE9", "q"};
            const std::string_view text = literals[pick(0, 5)];
            code.insert(code.end(), {2, 0, static_cast<uint8_t>(text.size()), 0});
            code.insert(code.end(), text.begin(), text.end());
        } else if (choice < 19) {
            if (m_in_subroutine || pick(0, 3) == 0)
                code.insert(code.end(), {12, 0, static_cast<uint8_t>(pick(0, 1) == 0 ? 1 : 3)});
            else
                code.insert(code.end(), {1, 0, 1, 0});
        } else {
            code.insert(code.end(), {42, 0, 0, 0});
        }
    }

    // An expression; a third of the outermost ones are made only of the
    // scalar tiers' operands.
    void expression(Bytes& code, int depth)
    {
        const bool outermost = !m_scalar_only;
        if (outermost && depth == 0)
            m_scalar_only = m_focus == Focus::Scalar || pick(0, 2) == 0;
        term(code, depth);
        code.push_back(11);
        if (outermost)
            m_scalar_only = false;
    }

    // An operand and operators applied to it.
    void term(Bytes& code, int depth)
    {
        operand(code, depth);
        const int steps = pick(0, 3);
        for (int i = 0; i < steps; ++i) {
            static const uint8_t unary[] = {53, 73};
            static const uint8_t binary[] = {50, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 70, 71, 74};
            if (pick(0, 4) == 0) {
                code.push_back(unary[pick(0, 1)]);
            } else {
                operand(code, depth + 1);
                // Scalar programs favour the operators with element forms.
                code.push_back(m_scalar && pick(0, 1) == 0 ? static_cast<uint8_t>(pick(54, 56))
                                                           : binary[pick(0, sizeof binary - 1)]);
            }
        }
    }

    std::mt19937 m_random;
    Focus m_focus;
    bool m_scalar;
    bool m_in_subroutine = false;
    bool m_scalar_only = false;
    bool m_in_function = false;
    uint8_t m_g_array = 20; // argument code of G's array: 20 double, 18 long
    size_t m_function_r = 0;
    uint8_t m_r_kind = KindLong;
    size_t m_main_start = 0;
};

// How the globals start (see run).
enum class Starts { Numbers, Edges };

Outcome run(const Bytes& code, size_t main_start, bool compile, Starts starts = Starts::Numbers)
{
    RuntimeState state;
    state.store_limit = 4096;
    state.code = CodeStream(code);
    // Globals 0 … 3 of each kind start as their number (variables as
    // subscripts address elements inside the arrays until assignments change
    // them), or at the edges of their kind, of the 32-bit range and of the
    // whole numbers.
    static const double kStarts[8][4] = {{},
                                         {255, 0, 7, 128},
                                         {-32768, 32767, -1, 5},
                                         {2147483647, -2147483648.0, 65521, -7},
                                         {65535, 0, 1, 300},
                                         {2147483647, -2147483648.0, -1, 1048575},
                                         {0.5, -3, 1e9, 2.5},
                                         {3e9, -0.0, 0.5, -2147483648.5}};
    for (uint8_t kind = 1; kind <= 7; ++kind)
        for (size_t index = 0; index < 8; ++index)
            store_at(state.number_vars[kind], kind, index * kKindWidth[kind],
                     index >= 4 ? 0 : starts == Starts::Edges ? kStarts[kind][index] : static_cast<double>(index));
    state.array_descriptors[7][0].span = {4, 1, 1, 1, 1};
    state.array_data[7].resize(4 * 8);
    // Long array 1: 3 x 4 elements with the bounds -1 … 1 and 0 … 3, behind
    // two elements of another array.
    state.array_descriptors[5][1] = ArrayDescriptor{8, {1, 0, 0, 0, 0}, {12, 4, 1, 1, 1}};
    state.array_data[5].resize(14 * 4);
    // Distinct element values, so that reading a wrong element shows.
    for (int k = 0; k < 4; ++k) {
        const double value = 0.5 * k + 1;
        std::memcpy(state.array_data[7].data() + 8 * k, &value, 8);
    }
    for (int32_t k = 0; k < 14; ++k)
        std::memcpy(state.array_data[5].data() + 4 * k, &k, 4);
    // Integer array 0: 5 elements, the last at the 32-bit edge.
    state.array_descriptors[3][0].span = {5, 1, 1, 1, 1};
    for (const int32_t value : {7, -3, 100, 65536, 2147483647})
        put(state.array_data[3], state.array_data[3].size(), value);
    state.string_vars = {"", "x", "yz", ""};
    // The locals of G's level hold kind + index, so that a local read from the
    // wrong place or as the wrong kind shows.
    state.frames.push_back(std::make_unique<Frame>());
    for (uint8_t kind = 1; kind <= 7; ++kind)
        for (size_t index = 0; index < 3; ++index)
            store_at(state.frames[0]->numbers[kind], kind, index * kKindWidth[kind], static_cast<double>(kind + index));
    state.array_descriptors[0][0].span = {4, 1, 1, 1, 1};
    state.string_array_store = {"", "e", "fg", ""};
    InterpreterOptions options;
    options.compile = compile;
    Interpreter interpreter(state, options);
    Outcome outcome;
    // Run twice: the first run compiles, the second runs the compiled form.
    for (int round = 0; round < 2; ++round) {
        state.code.seek(main_start);
        try {
            interpreter.run();
        } catch (const std::exception& error) {
            outcome.error += std::string(error.what()) + ";";
            outcome.error_positions.push_back(interpreter.statement_position());
        }
    }
    for (int kind = 1; kind <= 7; ++kind)
        outcome.globals.push_back(state.number_vars[static_cast<size_t>(kind)]);
    outcome.doubles = state.array_data[7];
    outcome.longs = state.array_data[5];
    outcome.integers = state.array_data[3];
    outcome.strings = state.string_vars;
    outcome.string_elements = state.string_array_store;
    outcome.parameter_strings = state.param_strings;
    for (const auto& structure : state.struct_store)
        outcome.structures.push_back(structure->bytes);
    for (const auto& frame : state.frames)
        outcome.locals.insert(outcome.locals.end(), frame->numbers.begin(), frame->numbers.end());
    outcome.last_string = state.last_string;
    outcome.last_number = state.last_number;
    outcome.saved_number = state.saved_number;
    outcome.last_kind = state.last_kind;
    outcome.call_depth = state.call_depth;
    outcome.returns = state.return_stack.size();
    return outcome;
}

}

TEST(CompiledCode, BehavesLikeTheGeneralPath)
{
    for (uint32_t seed = 1; seed <= 4000; ++seed) {
        ProgramMaker maker(seed);
        const Bytes code = maker.program();
        const Outcome general = run(code, maker.main_start(), false);
        const Outcome compiled = run(code, maker.main_start(), true);
        ASSERT_EQ(compiled.error, general.error) << "seed " << seed;
        ASSERT_TRUE(compiled == general) << "seed " << seed;
    }
}

TEST(CompiledCode, ScalarFormsBehaveLikeTheGeneralPath)
{
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        ProgramMaker maker(seed, ProgramMaker::Mix::Any, Focus::Scalar);
        const Bytes code = maker.program();
        const Outcome general = run(code, maker.main_start(), false, Starts::Edges);
        const Outcome compiled = run(code, maker.main_start(), true, Starts::Edges);
        ASSERT_EQ(compiled.error, general.error) << "seed " << seed;
        ASSERT_TRUE(compiled == general) << "seed " << seed;
    }
}

TEST(CompiledCode, ElementsInScalarExpressions)
{
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        ProgramMaker maker(seed, ProgramMaker::Mix::Scalar);
        const Bytes code = maker.program();
        const Outcome general = run(code, maker.main_start(), false);
        const Outcome compiled = run(code, maker.main_start(), true);
        ASSERT_EQ(compiled.error, general.error) << "seed " << seed;
        ASSERT_TRUE(compiled == general) << "seed " << seed;
    }
}

// The edges of the whole-number tier, each run both ways: Round and
// IntDivide's Trunc at the ends of the 32-bit range, products beyond 2^53 and
// a negative zero stored into a Double.
TEST(CompiledCode, WholeNumberEdges)
{
    auto long_literal = [](int64_t value) {
        const int32_t v = static_cast<int32_t>(value);
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
        return Bytes{2, 5, raw[0], raw[1], raw[2], raw[3]};
    };
    const Bytes b = {1, 5, 1, 0}; // g.long.1
    struct Case {
        int64_t start; // of g.long.1
        uint8_t kind;  // of the assigned g.KIND.0
        Bytes expression;
    };
    const Bytes one = long_literal(1);
    const Bytes two = long_literal(2);
    const Bytes minus_one = long_literal(-1);
    Bytes two_to_33 = {2, 7};
    const double big = 8589934592.0;
    two_to_33.insert(two_to_33.end(), reinterpret_cast<const uint8_t*>(&big), reinterpret_cast<const uint8_t*>(&big) + 8);
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Case cases[] = {
        {2147483646, 5, join({b, one, {54}, one, {50}})},        // (b + 1) and 1 at the top of the range
        {2147483647, 5, join({b, one, {54}, one, {50}})},        // one beyond it
        {-2147483647, 5, join({b, two, {55}, two, {74}})},       // (b - 2) \ 2 with b - 2 = -2^31 - 1
        {-2147483648, 5, join({b, two, {55}, two, {74}})},       // one below it
        {65536, 7, join({b, b, {56}, b, {56}, b, {56}})},        // 2^64: beyond 2^53
        {94906267, 7, join({b, b, {56}, one, {54}})},            // about 2^53
        {0, 7, join({b, minus_one, {56}})},                      // -0
        {0, 7, join({b, {73}})},                                 // -0
        {5, 3, join({b, b, {56}, b, {62}})},                     // b * b > b: a comparison
        {-2147483648, 5, join({b, {73}, one, {55}})},            // -b - 1
        // Products beyond 2^53 taken at once by an integer operator with a
        // constant: Round's range check fails, with the same number.
        {2147483647, 5, join({b, b, {56}, long_literal(17), {59}})},  // b * b MOD 17
        {94906267, 5, join({b, b, {56}, long_literal(17), {59}})},    // just beyond 2^53
        {-2147483648, 3, join({b, b, {56}, one, {52}})},              // 2^62 XOR 1
        {2147483647, 5, join({b, b, {56}, two, {74}})},               // (b * b) \ 2
        {46341, 5, join({b, b, {56}, long_literal(255), {50}})},      // just beyond 2^31
        {46340, 5, join({b, b, {56}, long_literal(255), {50}})},      // within
        {94906267, 5, join({b, b, {56}, one, {54}, two, {59}})},      // b * b + 1 MOD 2: no longer at once
        {94906267, 5, join({b, b, {56}, one, {54}, b, b, {56}, {55}})}, // b * b + 1 - b * b: rounded twice
        {2147483647, 5, join({b, two_to_33, {56}, long_literal(17), {59}})}, // beyond 2^63
    };
    for (const Case& c : cases) {
        Bytes code = join({{1, 5, 1, 0}, long_literal(c.start), {11}});
        code.insert(code.end(), {1, c.kind, 0, 0});
        code.insert(code.end(), c.expression.begin(), c.expression.end());
        code.insert(code.end(), {11, 34, 34});
        const Outcome general = run(code, 0, false);
        const Outcome compiled = run(code, 0, true);
        EXPECT_EQ(compiled.error, general.error) << "start " << c.start;
        EXPECT_TRUE(compiled == general) << "start " << c.start;
    }
}

// Every operator between the operand forms of the scalar tiers (globals,
// locals, fields, parameters, constants and a sum beyond 32 bits), each way
// round, in a subroutine, both ways: the forms that read their right operand
// themselves and the integer operators' range checks meet every operator.
// The faults of `let g = g' + E` and `let g = g' + E * E'` on global Doubles
// and elements: overflows, operands already infinite or NaN, and a negative
// zero sum, each run both ways.
TEST(CompiledCode, AccumulationFaults)
{
    auto double_literal = [](double value) {
        Bytes bytes = {2, 7};
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + 8);
        return bytes;
    };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double global;  // g.double.0
        double element; // a.double.0(1)
        bool product;   // g.double.0 + a.double.0(1) * a.double.0(g.long.1), or + a.double.0(1)
    };
    const Case cases[] = {
        {1e308, 1e308, false},                                 // overflow in the addition
        {0, 1e200, true},                                      // in the multiplication
        {kInfinity, 1, false},                                 // an infinite operand
        {1, std::numeric_limits<double>::quiet_NaN(), true},   // a NaN element
        {-kInfinity, kInfinity, false},                        // infinity minus infinity
        {-0.0, -0.0, false},                                   // -0 stored
        {-0.0, -0.0, true},                                    // -0 * -0 + -0 = +0
    };
    for (const Case& c : cases) {
        Bytes code = {1, 7, 0, 0};
        for (uint8_t b : double_literal(c.global))
            code.push_back(b);
        code.insert(code.end(), {11, 3, 7, 0, 0, 1, 2, 1, 1, 11});
        for (uint8_t b : double_literal(c.element))
            code.push_back(b);
        code.insert(code.end(), {11, 1, 7, 2, 0, 1, 7, 0, 0, 3, 7, 0, 0, 1, 2, 1, 1, 11});
        if (c.product)
            code.insert(code.end(), {3, 7, 0, 0, 1, 1, 5, 1, 0, 11, 56});
        code.insert(code.end(), {54, 11, 34, 34});
        const Outcome general = run(code, 0, false);
        const Outcome compiled = run(code, 0, true);
        EXPECT_EQ(compiled.error, general.error) << c.global << " " << c.element;
        EXPECT_TRUE(compiled == general) << c.global << " " << c.element;
    }
}

TEST(CompiledCode, ScalarOperandsMeetEveryOperator)
{
    auto long_literal = [](int32_t v) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
        return Bytes{2, 5, raw[0], raw[1], raw[2], raw[3]};
    };
    const Bytes operands[] = {
        {1, 5, 0, 0},                        // g.long.0 = 2^31 - 1
        {1, 3, 1, 0},                        // g.integer.1 = -2^31
        {1, 5, 0, 0, 1, 5, 3, 0, 54},        // g.long.0 + g.long.3: beyond 32 bits
        {1, 5, 1, 0, 1, 5, 2, 0, 54},        // g.long.1 + g.long.2: below -2^31
        {1, 7, 1, 0},                        // g.double.1 = -0
        {42, 5, 0, 0},                       // l.long.0 = 5
        {42, 3, 1, 0},                       // l.integer.1 = 4
        {42, 7, 2, 0},                       // l.double.2 = 9
        {42, 1, 0, 0},                       // l.byte.0 = 1
        {37, 0, 0, 1, 5, 0, 0},              // s.0.long.0 = 2147483000
        {37, 0, 0, 1, 7, 1, 0},              // s.0.double.1 = -2.5
        {37, 0, 0, 1, 1, 2, 0},              // s.0.byte.2 = 200
        {12, 5, 1},                          // p.long.1 = 6
        long_literal(7),
        long_literal(-7),
        long_literal(0),
        long_literal(65521),
    };
    const uint8_t operators[] = {50, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 70, 71, 74};
    // sub G (body at 5): g.double.4 = the expression, g.long.5 = 3 (for
    // LastNumber), then the expression stored into one of `stores` in turn;
    // the main code declares s.0, fills its fields and calls G.
    const Bytes stores[] = {
        {42, 5, 2, 0},                   // l.long.2
        {37, 63, 0, 0, KindLong, 0, 0},  // s.0.long.0
        {37, 63, 0, 0, KindDouble, 1, 0}, // s.0.double.1
        {1, 2, 2, 0},                    // g.short.2
    };
    size_t turn = 0;
    const Bytes main_code = {37, 0, 0, 1, 0, 0, KindLong, KindDouble, KindByte, 11,
                             37, 63, 0, 0, KindLong, 0, 0, 2, 5, 0x78, 0xFD, 0xFF, 0x7F, 11,
                             37, 63, 0, 0, KindDouble, 1, 0, 2, 6, 0, 0, 0x20, 0xC0, 11,
                             37, 63, 0, 0, KindByte, 2, 0, 2, 1, 200, 11,
                             0, 3, 2, 1, 0, 0, 0, 20, 0, 0, 5, 2, 1, 6, 11,
                             34, 34};
    for (const Bytes& left : operands)
        for (const Bytes& right : operands)
            for (const uint8_t op : operators) {
                Bytes expression = left;
                expression.insert(expression.end(), right.begin(), right.end());
                expression.push_back(op);
                expression.push_back(11);
                Bytes code = {10, 0, 0, 0, 0, 1, 7, 4, 0};
                code.insert(code.end(), expression.begin(), expression.end());
                code.insert(code.end(), {1, 5, 5, 0, 2, 1, 3, 11});
                const Bytes& store = stores[turn++ % std::size(stores)];
                code.insert(code.end(), store.begin(), store.end());
                code.insert(code.end(), expression.begin(), expression.end());
                code.push_back(11);
                const uint32_t length = static_cast<uint32_t>(code.size() - 1);
                std::memcpy(code.data() + 1, &length, 4);
                const size_t main_start = code.size();
                code.insert(code.end(), main_code.begin(), main_code.end());
                const Outcome general = run(code, main_start, false, Starts::Edges);
                const Outcome compiled = run(code, main_start, true, Starts::Edges);
                ASSERT_EQ(compiled.error, general.error) << "operator " << int(op);
                ASSERT_TRUE(compiled == general) << "operator " << int(op);
            }
}

// `letarg p.CODE.0(S) = p.CODE.0(S) OPERATOR RIGHT [OPERATOR2 K]` in a
// subroutine given the long or the double array by reference: the element
// found once and read there, the rest of the value on it (inline steps or
// the runner), and the store per kind, against the general path for every
// operator, several right operands and element values at the edges of the
// 32-bit range. S is a constant or a global plus a constant.
TEST(CompiledCode, ParameterElementUpdates)
{
    auto long_literal = [](int32_t v) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&v);
        return Bytes{2, 5, raw[0], raw[1], raw[2], raw[3]};
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const int32_t starts[] = {2147483647, -2147483647 - 1, 1048575, -1, 5};
    const Bytes rights[] = {
        {12, 5, 1},            // p.long.1: 6 or -2^31
        long_literal(7),
        long_literal(2147483647),
        {1, 5, 0, 0},          // g.long.0 = 2^31 - 1
        {1, 3, 1, 0},          // g.integer.1 = -2^31
        {2, 7, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, // 0.5
    };
    const Bytes tails[] = {{}, join({long_literal(1048575), {50}}), join({long_literal(3), {54}}),
                           join({{12, 5, 1}, {52}})};
    const uint8_t operators[] = {50, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 70, 71, 74};
    const Bytes subscripts[] = {{2, 1, 1, 11}, {1, 5, 2, 0, 2, 1, 1, 54, 11}}; // 1, g.long.2 + 1 (= 0)
    size_t turn = 0;
    for (const uint8_t code_byte : {uint8_t{18}, uint8_t{20}})
        for (const int32_t start : starts)
            for (const Bytes& right : rights)
                for (const uint8_t op : operators) {
                    const Bytes& tail = tails[turn % std::size(tails)];
                    const Bytes& subscript = subscripts[turn / 3 % 2];
                    const Bytes element = join({{12, code_byte, 0, 1}, subscript});
                    ++turn;
                    // sub G: the element = START, then the update twice.
                    Bytes code = {10, 0, 0, 0, 0};
                    code.insert(code.end(), element.begin(), element.end());
                    const Bytes start_value = long_literal(start);
                    code.insert(code.end(), start_value.begin(), start_value.end());
                    code.push_back(11);
                    for (int k = 0; k < 2; ++k) {
                        code.insert(code.end(), element.begin(), element.end());
                        code.insert(code.end(), element.begin(), element.end());
                        code.insert(code.end(), right.begin(), right.end());
                        code.push_back(op);
                        code.insert(code.end(), tail.begin(), tail.end());
                        code.push_back(11);
                    }
                    code.push_back(11);
                    const uint32_t length = static_cast<uint32_t>(code.size() - 1);
                    std::memcpy(code.data() + 1, &length, 4);
                    const size_t main_start = code.size();
                    // call G (ref CODE ARRAY, long 6 or -2^31)
                    code.insert(code.end(), {0, 3, 2, 1, 0, 0, 0, code_byte, static_cast<uint8_t>(code_byte == 18 ? 1 : 0), 0, 5});
                    const Bytes value = long_literal(turn % 2 == 0 ? 6 : -2147483647 - 1);
                    code.insert(code.end(), value.begin(), value.end());
                    code.insert(code.end(), {11, 34, 34});
                    const Outcome general = run(code, main_start, false, Starts::Edges);
                    const Outcome compiled = run(code, main_start, true, Starts::Edges);
                    ASSERT_EQ(compiled.error, general.error) << "operator " << int(op) << " start " << start;
                    ASSERT_TRUE(compiled == general) << "operator " << int(op) << " start " << start;
                }
}

// `structure s.I.KIND.F = s.I.KIND.F + constant`, run without the scalar
// runner: the same checks in the same order (structure, field, its bytes,
// the store's range), also where the read and the store differ.
TEST(CompiledCode, FieldIncrements)
{
    auto increment = [](uint8_t index, uint8_t kind, uint8_t field, uint8_t read_kind, uint8_t read_field, int8_t step) {
        return Bytes{37, 63, index, 0, kind, field, 0, 37, index, 0, 1, read_kind, read_field, 0,
                     2, 2, static_cast<uint8_t>(step), static_cast<uint8_t>(step < 0 ? 0xFF : 0), 54, 11};
    };
    // s.0 (long, integer, byte); s.1 (byte, byte, byte) has three bytes, so
    // its first field read as Integer runs past them.
    const Bytes declarations = {37, 0, 0, 1, 0, 0, KindLong, KindInteger, KindByte, 11,
                                37, 0, 0, 1, 1, 0, KindByte, KindByte, KindByte, 11};
    struct Case {
        int32_t start; // of s.0.long.0
        Bytes statement;
    };
    const Case cases[] = {
        {5, increment(0, KindLong, 0, KindLong, 0, 1)},
        {2147483646, increment(0, KindLong, 0, KindLong, 0, 1)},  // up to the top of the range
        {2147483647, increment(0, KindLong, 0, KindLong, 0, 1)},  // beyond it
        {-2147483647, increment(0, KindLong, 0, KindLong, 0, -2)}, // below the bottom
        {7, increment(0, KindInteger, 1, KindInteger, 1, -3)},
        {7, increment(0, KindLong, 0, KindInteger, 0, 1)},        // read as another kind
        {7, increment(0, KindLong, 1, KindLong, 0, 1)},           // another field
        {7, increment(0, KindLong, 3, KindLong, 3, 1)},           // no such field
        {7, increment(2, KindLong, 0, KindLong, 0, 1)},           // no such structure
        {7, increment(1, KindInteger, 0, KindInteger, 0, 1)},     // a field of 4 bytes in a structure of 3
    };
    for (const Case& c : cases) {
        Bytes code = declarations;
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&c.start);
        code.insert(code.end(), {37, 63, 0, 0, KindLong, 0, 0, 2, 5, raw[0], raw[1], raw[2], raw[3], 11});
        code.insert(code.end(), c.statement.begin(), c.statement.end());
        code.insert(code.end(), c.statement.begin(), c.statement.end());
        code.insert(code.end(), {34, 34});
        const Outcome general = run(code, 0, false);
        const Outcome compiled = run(code, 0, true);
        EXPECT_EQ(compiled.error, general.error) << "start " << c.start;
        EXPECT_TRUE(compiled == general) << "start " << c.start;
    }
}

// FOR/NEXT on a Long or Integer variable with limits that are not whole, at
// or beyond the ends of the 32-bit range, infinite or not a number, run both
// ways; the body counts its rounds and leaves the loop after twelve (loops
// whose variable wraps around never end otherwise).
TEST(CompiledCode, WholeLoopLimits)
{
    auto literal = [](uint8_t type, auto value) {
        Bytes bytes = {2, type};
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
        return bytes;
    };
    auto add = [](Bytes& code, const Bytes& part) { code.insert(code.end(), part.begin(), part.end()); };
    auto offset_at = [](Bytes& code, size_t at, size_t to) {
        const int32_t offset = static_cast<int32_t>(to) - static_cast<int32_t>(at + 4);
        std::memcpy(code.data() + at, &offset, 4);
    };
    struct Case {
        uint8_t kind;
        int32_t start;
        double limit;
        double step;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {5, 2147483645, 3e9, 1},         // wraps around past the top
        {5, 2147483640, 2147483647, 3},  // steps over the top
        {5, -2147483646, -3e9, -1},      // wraps around past the bottom
        {5, 5, 2.5, -1},                 // 5 4 3
        {5, 0, 4.5, 1},                  // 0 … 4
        {3, 3, -0.5, -1},                // 3 … 0
        {3, -2, -2.25, -1},              // -2 only
        {5, 0, -0.5, 1},                 // not entered
        {5, 7, 7.0, 1},                  // once
        {5, 0, 1e300, 2},                // beyond the range
        {5, 0, -1e300, -5},
        {5, 0, infinity, 1},
        {5, 0, -infinity, -1},
        {5, 0, std::numeric_limits<double>::quiet_NaN(), 1},
        {3, 0, std::numeric_limits<double>::quiet_NaN(), -1},
        {5, 2147483647, 2147483647.5, 1}, // the top, then wrapped below it
        {5, -2147483648, -2147483648.5, -1},
        {5, 0, 4.5, 0},                   // a step of 0: once
        {3, 2, 4.5, 0.5},                 // not a whole step
    };
    for (const Case& c : cases) {
        Bytes code = {1, 5, 1, 0};
        add(code, literal(5, int32_t{0}));
        code.insert(code.end(), {11, 0, 7, 1, c.kind, 3, 0});
        add(code, literal(5, c.start));
        code.push_back(11);
        add(code, literal(7, c.limit));
        code.push_back(11);
        add(code, literal(7, c.step));
        code.push_back(11);
        const size_t skip = code.size();
        code.insert(code.end(), {0, 0, 0, 0});
        const size_t top = code.size();
        code.insert(code.end(), {1, 5, 1, 0, 1, 5, 1, 0}); // let g.long.1 = g.long.1 + 1
        add(code, literal(5, int32_t{1}));
        code.insert(code.end(), {54, 11, 0, 4, 1, 5, 1, 0}); // ifnot g.long.1 < 12 goto done
        add(code, literal(5, int32_t{12}));
        code.insert(code.end(), {63, 11});
        const size_t leave = code.size();
        code.insert(code.end(), {0, 0, 0, 0, 0, 8, 0, 0, 0, 0}); // next top
        offset_at(code, code.size() - 4, top);
        offset_at(code, skip, code.size());
        offset_at(code, leave, code.size());
        code.insert(code.end(), {34, 34});
        const Outcome general = run(code, 0, false);
        const Outcome compiled = run(code, 0, true);
        EXPECT_EQ(compiled.error, general.error) << "start " << c.start << " limit " << c.limit;
        EXPECT_TRUE(compiled == general) << "start " << c.start << " limit " << c.limit;
    }
}

TEST(CompiledCode, GlobalComparisonsAndMultiplyAdd)
{
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    auto long_literal = [](int32_t value) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        return Bytes{2, 5, raw[0], raw[1], raw[2], raw[3]};
    };
    auto double_literal = [](double value) {
        uint8_t raw[8];
        std::memcpy(raw, &value, 8);
        return Bytes{2, 7, raw[0], raw[1], raw[2], raw[3], raw[4], raw[5], raw[6], raw[7]};
    };
    // ifnot g.long.1 COMPARISON RIGHT goto over `let g.double.3 = 9`: each
    // comparison with a right operand less than, equal to and greater than
    // g.long.1 (globals 0 … 3 start as their number), a constant or a global.
    const Bytes rights[] = {long_literal(0), long_literal(1), long_literal(2), {1, 3, 0, 0}, {1, 3, 1, 0}, {1, 5, 2, 0}};
    for (uint8_t comparison = 60; comparison <= 65; ++comparison) {
        for (const Bytes& right : rights) {
            const Bytes code = join({{0, 4, 1, 5, 1, 0}, right, {comparison, 11, 8, 0, 0, 0},
                                     {1, 7, 3, 0, 2, 1, 9, 11}, {34, 34}});
            const Outcome general = run(code, 0, false);
            const Outcome compiled = run(code, 0, true);
            EXPECT_EQ(compiled.error, general.error) << "comparison " << int(comparison);
            EXPECT_TRUE(compiled == general) << "comparison " << int(comparison) << ", right " << int(right[1]);
        }
    }
    // let g.double.D = g.KIND.W * C + g.double.V (or - g.double.V), twice (and the program run
    // twice), from the edge values (doubles 3e9, -0, 0.5, -2147483648.5;
    // longs 2147483647, -2^31, -1, 1048575): the faults of the product and
    // of the sum, operands beyond their stores, and -0.
    struct Case {
        Bytes w;
        double c;
        uint8_t v;
        uint8_t d;
        uint8_t operation = 54;
    };
    const Case cases[] = {
        {{1, 5, 0, 0}, 0.5, 2, 2},   // the benchmark's shape
        {{1, 3, 1, 0}, -0.0, 1, 1},  // -0 * ... + -0
        {{1, 7, 0, 0}, 1e300, 0, 0}, // the product overflows
        {{1, 5, 0, 0}, 1e300, 3, 3}, // the sum overflows on the way
        {{1, 7, 3, 0}, 2.5, 40, 1},  // V beyond its store reads as 0
        {{1, 5, 40, 0}, 2.5, 1, 1},  // W beyond its store
        {{1, 7, 40, 0}, 2.5, 1, 50}, // D beyond its store grows it
        {{1, 5, 3, 0}, 0.5, 2, 2, 55}, // a difference: not this form
    };
    for (const Case& c : cases) {
        const Bytes statement = join({{1, 7, c.d, 0}, c.w, double_literal(c.c), {56, 1, 7, c.v, 0, c.operation, 11}});
        const Bytes code = join({statement, statement, {34, 34}});
        const Outcome general = run(code, 0, false, Starts::Edges);
        const Outcome compiled = run(code, 0, true, Starts::Edges);
        EXPECT_EQ(compiled.error, general.error) << "constant " << c.c;
        EXPECT_TRUE(compiled == general) << "constant " << c.c;
    }
}

// Statements on globals inside their stores (read and stored without the
// test against the store's end), each run twice and the program twice, from
// the edge values (longs 2147483647, -2^31, -1, 1048575; integers
// 2147483647, -2^31, 65521, -7; index 4 holds 0, index 40 lies beyond the
// stores): `v = (x * c + w) mod m` and `v = (w \ c) and m` with their
// faults (the sum beyond 32 bits, MOD and \ by 0, -2^31 MOD -1, \ -1 which
// divides by Trunc(-0.5)), negative operands, a constant beyond 32 bits,
// targets and operands beyond the stores; `v = v + c` at the top of the
// range; comparisons with a global beyond its store.
TEST(CompiledCode, GlobalsInsideTheirStores)
{
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    auto whole = [](int32_t value) {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        return Bytes{2, 5, raw[0], raw[1], raw[2], raw[3]};
    };
    Bytes three_billion = {2, 7};
    const double big = 3e9;
    three_billion.insert(three_billion.end(), reinterpret_cast<const uint8_t*>(&big),
                         reinterpret_cast<const uint8_t*>(&big) + 8);
    auto global = [](uint8_t kind, uint8_t index) { return Bytes{1, kind, index, 0}; };
    const Bytes long0 = global(5, 0), long1 = global(5, 1), long2 = global(5, 2), long3 = global(5, 3);
    const Bytes long4 = global(5, 4), long40 = global(5, 40), integer2 = global(3, 2), integer3 = global(3, 3);
    auto mod_multiply_add = [&](const Bytes& x, const Bytes& c, const Bytes& w, int32_t m) {
        return join({x, c, {56}, w, {54}, whole(m), {59}});
    };
    auto divide_and = [&](const Bytes& w, int32_t c, int32_t m) { return join({w, whole(c), {74}, whole(m), {50}}); };
    struct Case {
        const char* what;
        Bytes target;
        Bytes value;
    };
    const Case cases[] = {
        {"the benchmark's shape", long3, mod_multiply_add(long3, whole(31), long2, 65521)},
        {"into an integer", integer3, mod_multiply_add(integer3, whole(31), integer2, 65521)},
        {"negative remainder", long2, mod_multiply_add(integer3, whole(3), long4, 5)},
        {"sum beyond 32 bits", long2, mod_multiply_add(long0, whole(31), long0, 65521)},
        {"sum below 32 bits", long2, mod_multiply_add(long2, whole(1), long1, 7)},
        {"MOD 0", long2, mod_multiply_add(long3, whole(1), long2, 0)},
        {"-2^31 MOD -1", long2, mod_multiply_add(long1, whole(1), long4, -1)},
        {"constant beyond 32 bits", long2, mod_multiply_add(long4, three_billion, long3, 1000)},
        {"target beyond the store", long40, mod_multiply_add(long3, whole(31), long2, 65521)},
        {"operand beyond the store", long2, mod_multiply_add(long40, whole(31), long3, 65521)},
        {"w \\ 3 and 1023", long2, divide_and(long0, 3, 1023)},
        {"-2^31 \\ 3", integer3, divide_and(long1, 3, -1)},
        {"\\ 0", long2, divide_and(long3, 0, 1023)},
        {"\\ -1", long2, divide_and(long3, -1, 1023)},
        {"negative \\ 2", long2, divide_and(integer3, 2, 65535)},
        {"-1 \\ 2", long3, divide_and(long2, 2, -1)},
        {"\\ into a target beyond the store", long40, divide_and(long3, 3, 1023)},
        {"\\ of an operand beyond the store", long2, divide_and(long40, 3, 1023)},
        {"increment at the top", long0, join({long0, whole(1), {54}})},
        {"increment below the bottom", long1, join({long1, whole(-1), {54}})},
        {"increment of -1", long2, join({long2, whole(1), {54}})},
        {"increment beyond the store", long40, join({long40, whole(5), {54}})},
        {"linear sum into a double", global(7, 1), join({long3, whole(2), {56}, integer2, {54}})},
    };
    for (const Case& c : cases) {
        const Bytes statement = join({c.target, c.value, {11}});
        const Bytes code = join({statement, statement, {34, 34}});
        const Outcome general = run(code, 0, false, Starts::Edges);
        const Outcome compiled = run(code, 0, true, Starts::Edges);
        EXPECT_EQ(compiled.error, general.error) << c.what;
        EXPECT_TRUE(compiled == general) << c.what;
    }
    // let g.double.0 = g.double.0 + a.long.1(I, J) * a.long.1(J, I) on
    // global Longs or Integers I, J inside or beyond their stores, from the
    // numbers and from the edges: elements found, before and beyond the
    // store, and LastNumber at each fault.
    const std::pair<Bytes, Bytes> subscripts[] = {{long1, long2}, {long3, long2}, {long2, long40}, {long40, long3},
                                                  {integer3, long1}, {long4, long4}};
    for (const auto& [i, j] : subscripts) {
        const Bytes statement = join({{1, 7, 0, 0, 1, 7, 0, 0}, {3, 5, 1, 0, 2}, i, {11}, j, {11}, {3, 5, 1, 0, 2}, j,
                                      {11}, i, {11, 56, 54, 11}});
        const Bytes code = join({statement, statement, {34, 34}});
        for (const Starts starts : {Starts::Numbers, Starts::Edges}) {
            const Outcome general = run(code, 0, false, starts);
            const Outcome compiled = run(code, 0, true, starts);
            EXPECT_EQ(compiled.error, general.error) << int(i[2]) << " " << int(j[2]);
            EXPECT_TRUE(compiled == general) << int(i[2]) << " " << int(j[2]);
        }
    }
    // ifnot g.long.1 COMPARISON g.KIND.N goto over `let g.double.3 = 9`,
    // with N inside or beyond its store, and g.long.40 on the left.
    for (uint8_t comparison = 60; comparison <= 65; ++comparison) {
        for (const auto& [left, right] : {std::pair{long1, long40}, std::pair{long40, long2}, std::pair{long3, integer3},
                                          std::pair{long40, long40}}) {
            const Bytes code = join({{0, 4}, left, right, {comparison, 11, 8, 0, 0, 0}, {1, 7, 3, 0, 2, 1, 9, 11}, {34, 34}});
            const Outcome general = run(code, 0, false, Starts::Edges);
            const Outcome compiled = run(code, 0, true, Starts::Edges);
            EXPECT_EQ(compiled.error, general.error) << "comparison " << int(comparison);
            EXPECT_TRUE(compiled == general) << "comparison " << int(comparison) << ", " << int(left[2]) << " "
                                             << int(right[2]);
        }
    }
}
