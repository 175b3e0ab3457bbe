// The expression evaluator on hand-built token streams: operators with their
// Round/Trunc and kind rules, and the faults that stop a program.
#include "exec/interpreter.hpp"
#include "values/numeric.hpp"
#include "values/value_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <variant>

using namespace basalt;

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes a numeric literal as ten bytes: the prefix 2, 7 and then the double's eight bytes in
// host byte order, so the evaluator reads back exactly x.
Bytes number(double x)
{
    Bytes b(10);
    b[0] = 2;
    b[1] = 7;
    std::memcpy(b.data() + 2, &x, 8);
    return b;
}

Bytes text(std::string_view s)
{
    // A string literal is 2, 0, then the length as two little-endian bytes, then the characters
    // with no terminator; "ab" becomes 2, 0, 2, 0, 'a', 'b'.
    Bytes b{2, 0, static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
    for (char c : s)
        b.push_back(static_cast<uint8_t>(c));
    return b;
}

// An operator token is one byte. Any byte can be passed, and the unknown-token case shows that 200
// between two numbers is passed over, so 3 and 4 still add to 7.
Bytes op(uint8_t token) { return {token}; }

// Closes the stream with byte 11. The end-token case shows that this byte alone evaluates to the
// empty string.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    all.push_back(11);
    return all;
}

using Result = std::variant<double, std::string>;

// Runs one expression and reports its result by kind: a String result comes back as the text, any
// other as the number. With shared, the caller's state and its variables are used and kept;
// without it, a fresh state lives only for this call. compile selects the compiled or the general
// path.
Result evaluate(const Bytes& code, RuntimeState* shared = nullptr, bool compile = true)
{
    RuntimeState local;
    RuntimeState& state = shared ? *shared : local;
    state.code = CodeStream(code);
    InterpreterOptions options;
    options.compile = compile;
    Interpreter interpreter(state, options);
    double n = 0;
    std::string s;
    if (interpreter.evaluate(n, s) == String)
        return s;
    return n;
}

// Operator bytes 50 to 65 run consecutively from And to Le, and 70 to 75 from Shl to CharAt, so Lt
// is 63 and IntDiv is 74.
enum : uint8_t {
    And = 50, Or, Xor, Not, Add, Sub, Mul, Div, Pow, Mod, Eq, Ne, Gt, Lt, Ge, Le,
    Shl = 70, Shr, ModInv, Neg, IntDiv, CharAt
};

}

TEST(Expressions, OperatorResults)
{
    // The variant compares kind as well as value, so 0.0 and "" never match each other.
    struct Case {
        const char* what;
        Bytes code;
        Result expected;
    } cases[] = {
        {"2 + 3 * 4 in postfix order", join({number(2), number(3), number(4), op(Mul), op(Add)}), 14.0},
        {"comparison true", join({number(1), number(2), op(Lt)}), -1.0},
        {"comparison false", join({number(1), number(2), op(Gt)}), 0.0},
        {"not of a comparison", join({number(1), number(1), op(Eq), op(Not)}), 0.0},
        {"and", join({number(12), number(10), op(And)}), 8.0},
        {"or rounds operands", join({number(1.5), number(4), op(Or)}), 6.0},
        {"7 mod -2", join({number(7), number(-2), op(Mod)}), 1.0},
        {"-7 mod 2", join({number(-7), number(2), op(Mod)}), -1.0},
        {"2.5 mod 10 rounds to even", join({number(2.5), number(10), op(Mod)}), 2.0},
        {"7.6 \\ 2", join({number(7.6), number(2), op(IntDiv)}), 4.0},
        {"-7 \\ 2", join({number(-7), number(2), op(IntDiv)}), -3.0},
        {"shr of -1 by 28", join({number(-1), number(28), op(Shr)}), 15.0},
        {"shl by 32 shifts by 0", join({number(5), number(32), op(Shl)}), 5.0},
        {"shl into the sign bit", join({number(1), number(31), op(Shl)}), -2147483648.0},
        {"modinv 3 mod 7", join({number(3), number(7), op(ModInv)}), 5.0},
        {"modinv 2 mod 4", join({number(2), number(4), op(ModInv)}), -1.0},
        {"modinv mod 0", join({number(3), number(0), op(ModInv)}), -1.0},
        {"0 ^ 0", join({number(0), number(0), op(Pow)}), 1.0},
        {"(-8) ^ 3", join({number(-8), number(3), op(Pow)}), -512.0},
        {"2 ^ -1", join({number(2), number(-1), op(Pow)}), 0.5},
        {"2 ^ 0.5", join({number(2), number(0.5), op(Pow)}), std::sqrt(2.0)},
        {"negate", join({number(4), op(Neg)}), -4.0},
        {"subtract with one number negates", join({number(4), op(Sub)}), -4.0},
        {"string concatenation", join({text("ab"), text("cd"), op(Add)}), std::string("abcd")},
        {"string subtract", join({text("banana"), text("an"), op(Sub)}), std::string("ba")},
        {"string subtract restarts", join({text("aabb"), text("ab"), op(Sub)}), std::string("")},
        {"subtract empty string", join({text("abc"), text(""), op(Sub)}), std::string("abc")},
        {"abc < abd", join({text("abc"), text("abd"), op(Lt)}), -1.0},
        {"ab < abc", join({text("ab"), text("abc"), op(Lt)}), -1.0},
        {"B < a by bytes", join({text("B"), text("a"), op(Lt)}), -1.0},
        {"high bytes are unsigned", join({text("\xE9"), text("z"), op(Gt)}), -1.0},
        {"charat", join({text("hello"), number(2), op(CharAt)}), std::string("e")},
        {"charat out of range", join({text("hello"), number(9), op(CharAt)}), std::string("")},
        {"end token alone", Bytes{11}, std::string("")},
        {"numeric operator on strings does nothing", join({text("x"), text("y"), op(Mul)}), std::string("x")},
        {"unknown tokens are skipped", join({number(3), op(200), number(4), op(Add)}), 7.0},
    };
    // For strings, subtraction removes the pattern and scans again, so "aabb" minus "ab" leaves
    // "ab" and then nothing. Comparison goes byte by byte as unsigned, so a prefix is less and
    // 0xE9 is above 'z'.
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(c.code), c.expected) << c.what;
}

TEST(Expressions, FaultsAreRuntimeErrors)
{
    struct Case {
        const char* what;
        Bytes code;
        const char* message;
    } cases[] = {
        {"float division by zero", join({number(1), number(0), op(Div)}), "division by zero"},
        {"0 / 0", join({number(0), number(0), op(Div)}), "Invalid floating point operation"},
        {"overflow", join({number(1e308), number(10), op(Mul)}), "overflow"},
        {"integer division by zero", join({number(1), number(0.4), op(IntDiv)}), "Division by zero"},
        {"mod by zero", join({number(1), number(0), op(Mod)}), "Division by zero"},
        {"min int by -1", join({number(-2147483648.0), number(-1), op(Mod)}), "Integer overflow"},
        {"round out of range", join({number(3e9), number(1), op(And)}), "does not fit a 32-bit integer"},
        {"negative base, fractional power", join({number(-8), number(1.0 / 3), op(Pow)}), "Invalid argument"},
    };
    for (const auto& c : cases) {
        try {
            // A case passes only if this throws; a normal return records a failure, and the loop
            // goes on.
            evaluate(c.code);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RuntimeError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

// Nine numbers are pushed with no operator to consume them, and the evaluator refuses this with a
// RuntimeError.
TEST(Expressions, StackDepthIsLimitedNotOverflowed)
{
    Bytes many;
    for (int i = 0; i < 9; ++i) {
        auto n = number(i);
        many.insert(many.end(), n.begin(), n.end());
    }
    many.push_back(11);
    EXPECT_THROW(evaluate(many), RuntimeError);
}

// A variant takes the kind of what it meets: the number 5 joined to "x" gives "x5", and the string
// "12" added to 1 gives the number 13. On its own, each variant keeps its own kind.
TEST(Expressions, VariantTakesTheKindOfItsExpression)
{
    RuntimeState state;
    state.variants.resize(2);
    assign_variant_number(state.variants[0], 5);
    assign_variant_string(state.variants[1], "12");
    // A variant reference is 1, 9, then the variant's index in the third byte.
    const Bytes variant0{1, 9, 0, 0}, variant1{1, 9, 1, 0};
    EXPECT_EQ(evaluate(join({text("x"), variant0, op(Add)}), &state), Result(std::string("x5")));
    EXPECT_EQ(evaluate(join({number(1), variant1, op(Add)}), &state), Result(13.0));
    EXPECT_EQ(evaluate(join({variant1}), &state), Result(std::string("12")));
    EXPECT_EQ(evaluate(join({variant0}), &state), Result(5.0));
    // A fractional value switches the stored subtype to Extended, and the value shows as 2.5 in
    // text.
    assign_variant_number(state.variants[0], 2.5);
    EXPECT_EQ(state.variants[0].subtype, Variant::Extended);
    EXPECT_EQ(evaluate(join({text("v="), variant0, op(Add)}), &state), Result(std::string("v=2.5")));
}

// The number prefix is followed by only two of its eight value bytes. Reading runs off the end,
// and this gives a PayloadError, not a RuntimeError.
TEST(Expressions, TruncatedOperandIsAPayloadError)
{
    EXPECT_THROW(evaluate(Bytes{2, 7, 1, 2}), PayloadError);
}

// String variables and literals taken by an operator at once are read where
// they lie (compiled comparisons, and the general path's concatenations and
// comparisons): the results, the kinds, the stack limits and the errors stay
// those of operands pushed one by one.
TEST(Expressions, StringOperandsReadInPlace)
{
    // String variable references are 1, 0, index, 0. Indexes 0 to 2 are the three variables set
    // for each case below, and 9 lies past them.
    const Bytes s0{1, 0, 0, 0}, s1{1, 0, 1, 0}, s2{1, 0, 2, 0}, missing{1, 0, 9, 0};
    struct Case {
        const char* what;
        Bytes code;
        Result expected;
    } cases[] = {
        {"concatenation of variables and a literal", join({s1, s2, op(Add), text("w"), op(Add)}), std::string("xyzw")},
        {"a concatenation compared", join({text("a"), s1, op(Add), s2, op(Lt)}), -1.0},
        {"variable against variable", join({s2, s1, op(Lt)}), 0.0},
        {"a prefix is less", join({s1, text("xa"), op(Lt)}), -1.0},
        {"bytes above 127 are unsigned", join({text("\xE9"), s1, op(Gt)}), -1.0},
        {"equal", join({s1, text("x"), op(Eq)}), -1.0},
        {"not equal", join({s1, text("x"), op(Ne)}), 0.0},
        {"empty at least empty", join({s0, text(""), op(Ge)}), -1.0},
        {"at most", join({s2, text("yz"), op(Le)}), -1.0},
        {"a comparison in a sum", join({number(1), s1, s2, op(Lt), op(Add)}), 0.0},
        {"comparisons combined", join({s1, s2, op(Lt), s2, s1, op(Gt), op(And)}), -1.0},
        {"a number between the strings stays", join({s1, number(5), s2, op(Add)}), std::string("xyz")},
        {"eight strings pending", join({text("a"), text("b"), text("c"), text("d"), text("e"), text("f"), s1, s2, op(Lt)}),
         -1.0},
        {"an operator at the last byte does not run", Bytes{1, 0, 1, 0, 1, 0, 2, 0, 63}, std::string("x")},
    };
    // Each case runs on both paths, and both must give the same results and errors.
    for (const bool compile : {true, false}) {
        for (const auto& c : cases) {
            RuntimeState state;
            state.string_vars = {"", "x", "yz"};
            EXPECT_EQ(evaluate(c.code, &state, compile), c.expected) << c.what << (compile ? "" : " (general path)");
        }
        // Bytes 12, 0, 3 read parameter 3 and bytes 42, 0, 0, 0 read a local, both with no call
        // active. Nine strings (seven literals and two variables) go one past the eight that the
        // earlier case keeps within.
        struct Fault {
            const char* what;
            Bytes code;
            const char* message;
        } faults[] = {
            {"an undeclared right operand", join({s1, missing, op(Add)}), "string variable 9 does not exist"},
            {"an undeclared left operand", join({missing, s1, op(Lt)}), "string variable 9 does not exist"},
            {"an undeclared operand compared", join({s1, missing, op(Lt)}), "string variable 9 does not exist"},
            {"a parameter outside a call", join({Bytes{12, 0, 3}, s1, op(Lt)}), "parameter 3 read outside"},
            {"a local outside a call", join({s1, Bytes{42, 0, 0, 0}, op(Eq)}), "outside"},
            {"nine strings pending",
             join({text("a"), text("b"), text("c"), text("d"), text("e"), text("f"), text("g"), s1, s2, op(Lt)}),
             "more than 8 pending strings"},
        };
        for (const auto& f : faults) {
            RuntimeState state;
            state.string_vars = {"", "x", "yz"};
            try {
                evaluate(f.code, &state, compile);
                ADD_FAILURE() << f.what << ": no error";
            } catch (const RuntimeError& error) {
                EXPECT_NE(std::string(error.what()).find(f.message), std::string::npos) << f.what << ": " << error.what();
            }
        }
    }
}

TEST(Expressions, RoundAndTruncAtTheEdges)
{
    // Round: to nearest, ties to even, within 32 bits; Trunc: toward zero.
    // nullopt: a run-time error.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // 2147483647.5 rounds up to 2147483648, one past the top, yet truncates to 2147483647.
    // -2147483648.5 is a tie and goes to the even -2147483648. -2147483648.5000005 rounds to
    // -2147483649 and fails. Trunc fails only from 2147483648 up or from -2147483649 down.
    struct Case {
        double x;
        std::optional<int32_t> rounded, truncated;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -1},
        {-2.5, -2, -2},
        {-0.0, 0, 0},
        {2147483647.0, 2147483647, 2147483647},
        {2147483647.4999998, 2147483647, 2147483647},
        {2147483647.5, std::nullopt, 2147483647},
        {2147483647.9999998, std::nullopt, 2147483647},
        {2147483648.0, std::nullopt, std::nullopt},
        {-2147483648.0, -2147483648, -2147483648},
        {-2147483648.5, -2147483648, -2147483648},
        {-2147483648.5000005, std::nullopt, -2147483648},
        {-2147483648.9999995, std::nullopt, -2147483648},
        {-2147483649.0, std::nullopt, std::nullopt},
        {4294967296.0, std::nullopt, std::nullopt},
        {9.3e18, std::nullopt, std::nullopt},
        {-9.3e18, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
    };
    // Turns the out-of-range RuntimeError into nullopt after checking its message, so each
    // expected entry names a result or a failure. Other exception types are not caught here.
    const auto outcome = [](auto convert, double x) -> std::optional<int32_t> {
        try {
            return convert(x);
        } catch (const RuntimeError& error) {
            EXPECT_NE(std::string(error.what()).find("does not fit a 32-bit integer"), std::string::npos) << x;
            return std::nullopt;
        }
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(round32, c.x), c.rounded) << "Round of " << c.x;
        EXPECT_EQ(outcome(trunc32, c.x), c.truncated) << "Trunc of " << c.x;
    }
}
