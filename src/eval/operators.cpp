// The operators of the expression language. Binary operators combine the entry
// below the top (a) with the top (b) and leave the result in a's place. An
// operator whose operands are not on the stacks does nothing.
#include "values/numeric.hpp"
#include "eval/token_handlers.hpp"

#include <climits>
#include <cmath>

namespace basalt {

namespace {

// The two top numbers when the running kind is Number and both are there.
inline bool two_numbers(const EvalStacks& s) { return s.kind == Number && s.number_count >= 2; }

// A binary integer operator on the two top numbers (see integer_operation).
inline void integer_binary(EvalStacks& s, uint8_t token)
{
    // The result stays in the lower entry and the top is dropped, so the stack shrinks by one.
    // With fewer than two numbers, or a String running kind, nothing changes.
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    a = integer_operation(token, a, s.numbers[s.number_count - 1]);
    --s.number_count;
}

}

// A zero divisor is reported as division by zero. Any other divisor is reported as an overflow
// that names both operands.
void integer_division_fault(int32_t a, int32_t b)
{
    if (b == 0)
        throw RuntimeError("Division by zero");
    throw RuntimeError("Integer overflow: " + std::to_string(a) + " divided by " + std::to_string(b));
}

namespace {

// Strings compare by unsigned bytes; a prefix is less than the longer string.
inline int compare_strings(const std::string& a, const std::string& b)
{
    return a.compare(b); // std::char_traits<char>::compare orders as unsigned char
}

// `test` receives the order of a against b as -1, 0 or 1, plus whether either number is NaN. Its
// truth is stored as -1 for true and 0 for false.
template <typename Test>
inline void comparison(EvalStacks& s, Test test)
{
    if (s.kind == Number) {
        if (s.number_count < 2)
            return;
        double& a = s.numbers[s.number_count - 2];
        // With a NaN operand the order is still computed, but every test except not-equal returns
        // false. So NaN = NaN gives 0 and NaN <> NaN gives -1.
        a = test(a < s.numbers[s.number_count - 1] ? -1 : (a == s.numbers[s.number_count - 1] ? 0 : 1),
                 std::isnan(a) || std::isnan(s.numbers[s.number_count - 1]))
                ? -1.0
                : 0.0;
        --s.number_count;
        return;
    }
    if (s.string_count < 2)
        return;
    // Both strings are popped and the truth is pushed as a number. The sign of compare is
    // normalised to -1, 0 or 1 first.
    const int order = compare_strings(s.strings[s.string_count - 2], s.strings[s.string_count - 1]);
    s.string_count -= 2;
    s.push_number(test(order < 0 ? -1 : (order == 0 ? 0 : 1), false) ? -1.0 : 0.0);
}

// Raises by squaring. For base 3 and exponent 5 (binary 101): result 3 and factor 9, then factor
// 81, then result 243. A negative exponent takes the reciprocal of the positive power.
double integer_power(double base, int64_t exponent)
{
    const bool reciprocal = exponent < 0;
    // power_of passes only exponents within 32-bit range, so negating the exponent cannot overflow
    // int64.
    uint64_t n = static_cast<uint64_t>(reciprocal ? -exponent : exponent);
    double result = 1, factor = base;
    while (n) {
        if (n & 1)
            result *= factor;
        n >>= 1;
        // The final squaring is skipped because no remaining bit would use it.
        if (n)
            factor *= factor;
    }
    return reciprocal ? 1.0 / result : result;
}

}

// Any power with exponent zero is 1, whatever the base, NaN included.
double power_of(double a, double b)
{
    double result;
    if (b == 0) {
        result = 1;
    } else if (b == std::trunc(b) && b < 2147483647.0 && b >= -2147483648.0) {
        // Whole exponents within 32-bit range use repeated multiplication, so a negative base
        // works here: (-2)^3 gives -8.
        result = integer_power(a, static_cast<int64_t>(b));
    } else {
        // Other exponents use exp(b × ln a) in long double, which needs a base that is not
        // negative.
        if (a < 0)
            throw RuntimeError("Invalid argument: a negative number raised to a fractional power");
        result = static_cast<double>(std::exp(static_cast<long double>(b) * std::log(static_cast<long double>(a))));
    }
    return checked(result, a, b, "power");
}

void op_and(Interpreter&, EvalStacks& s) { integer_binary(s, 50); }
void op_or(Interpreter&, EvalStacks& s) { integer_binary(s, 51); }
void op_xor(Interpreter&, EvalStacks& s) { integer_binary(s, 52); }

void op_not(Interpreter&, EvalStacks& s)
{
    if (s.kind == Number && s.number_count >= 1)
        s.numbers[s.number_count - 1] = integer_operation(53, s.numbers[s.number_count - 1], 0);
}

void op_add(Interpreter&, EvalStacks& s)
{
    if (s.kind == String) {
        if (s.string_count >= 2) {
            // String + appends the top string to the one below and drops the top.
            s.strings[s.string_count - 2] += s.strings[s.string_count - 1];
            --s.string_count;
        }
        return;
    }
    if (s.number_count >= 2) {
        double& a = s.numbers[s.number_count - 2];
        const double b = s.numbers[s.number_count - 1];
        a = checked(a + b, a, b, "addition");
        --s.number_count;
    }
}

void op_subtract(Interpreter&, EvalStacks& s)
{
    if (s.kind == String) {
        if (s.string_count >= 2) {
            std::string& a = s.strings[s.string_count - 2];
            const std::string& b = s.strings[s.string_count - 1];
            // Removes every occurrence of b from a, rescanning from the start after each removal,
            // so an occurrence formed by a removal goes too: "aabb" minus "ab" leaves "ab", then
            // "". An empty b would match at 0 forever, so it leaves a unchanged.
            if (!b.empty())
                for (size_t at = a.find(b); at != std::string::npos; at = a.find(b))
                    a.erase(at, b.size());
            --s.string_count;
        }
        return;
    }
    if (s.number_count >= 2) {
        double& a = s.numbers[s.number_count - 2];
        const double b = s.numbers[s.number_count - 1];
        a = checked(a - b, a, b, "subtraction");
        --s.number_count;
    } else if (s.number_count == 1) {
        s.numbers[0] = -s.numbers[0];
    }
}

void op_multiply(Interpreter&, EvalStacks& s)
{
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    const double b = s.numbers[s.number_count - 1];
    a = checked(a * b, a, b, "multiplication");
    --s.number_count;
}

void op_divide(Interpreter&, EvalStacks& s)
{
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    const double b = s.numbers[s.number_count - 1];
    a = checked(a / b, a, b, "division");
    --s.number_count;
}

void op_power(Interpreter&, EvalStacks& s)
{
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    a = power_of(a, s.numbers[s.number_count - 1]);
    --s.number_count;
}

void op_mod(Interpreter&, EvalStacks& s) { integer_binary(s, 59); }

void op_equal(Interpreter&, EvalStacks& s) { comparison(s, [](int order, bool nan) { return !nan && order == 0; }); }
void op_not_equal(Interpreter&, EvalStacks& s) { comparison(s, [](int order, bool nan) { return nan || order != 0; }); }
void op_greater(Interpreter&, EvalStacks& s) { comparison(s, [](int order, bool nan) { return !nan && order > 0; }); }
void op_less(Interpreter&, EvalStacks& s) { comparison(s, [](int order, bool nan) { return !nan && order < 0; }); }
void op_greater_equal(Interpreter&, EvalStacks& s)
{
    comparison(s, [](int order, bool nan) { return !nan && order >= 0; });
}
void op_less_equal(Interpreter&, EvalStacks& s) { comparison(s, [](int order, bool nan) { return !nan && order <= 0; }); }

void op_shift_left(Interpreter&, EvalStacks& s) { integer_binary(s, 70); }
void op_shift_right(Interpreter&, EvalStacks& s) { integer_binary(s, 71); }

void op_mod_inverse(Interpreter&, EvalStacks& s)
{
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    const double b = s.numbers[s.number_count - 1];
    // Searches y from m − 1 down for the first whose 32-bit wrapped product with x leaves
    // remainder 1. For x 3 and m 7: 6 gives 18 mod 7 = 4, then 5 gives 15 mod 7 = 1, so the result
    // is 5. With no such y it returns -1, and an m below 1 returns m − 1.
    const auto inverse = [](int32_t x, int32_t m) -> int32_t {
        if (m < 1)
            return static_cast<int32_t>(static_cast<int64_t>(m) - 1);
        for (int32_t y = m - 1; y >= 0; --y) {
            const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y));
            if (product % m == 1)
                return y;
        }
        return -1;
    };
    // Both operands are rounded to 32 bits before the search.
    a = static_cast<double>(inverse(round32(a), round32(b)));
    --s.number_count;
}

void op_negate(Interpreter&, EvalStacks& s)
{
    if (s.kind == Number && s.number_count >= 1)
        s.numbers[s.number_count - 1] = -s.numbers[s.number_count - 1];
}

void op_int_divide(Interpreter&, EvalStacks& s)
{
    if (!two_numbers(s))
        return;
    double& a = s.numbers[s.number_count - 2];
    a = integer_operation(74, a, s.numbers[s.number_count - 1]);
    --s.number_count;
}

void op_char_at(Interpreter&, EvalStacks& s)
{
    if (s.number_count < 1 || s.string_count < 1)
        return;
    // Pops the position and replaces the top string with its character at that 1-based position,
    // or with an empty string when out of range: "HELLO" with 2 gives "E". It needs a number and a
    // string whatever the running kind.
    const int32_t n = trunc32(s.numbers[--s.number_count]);
    std::string& text = s.strings[s.string_count - 1];
    if (n >= 1 && static_cast<size_t>(n) <= text.size()) {
        const char c = text[static_cast<size_t>(n) - 1];
        text.assign(1, c);
    } else {
        text.clear();
    }
    // The running kind becomes String once the character is taken.
    s.kind = String;
}

}
