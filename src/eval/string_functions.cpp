// Built-in functions over strings and text conversion. Each argument is one
// expression evaluated into LastNumber / LastString; positions count from 1
// and out-of-range positions and counts are clamped, never faults.
#include "eval/argument_text.hpp"
#include "eval/function_handlers.hpp"
#include "eval/token_table.hpp"
#include "values/format_template.hpp"
#include "values/number_format.hpp"
#include "values/numeric.hpp"

#include <algorithm>
#include <vector>

namespace basalt {

namespace {

// Evaluated into a place of its own, so that the text is moved out of the
// evaluation stack rather than copied from LastString.
std::string evaluate_text(Interpreter& interpreter)
{
    double number = 0;
    std::string text;
    interpreter.evaluate(number, text);
    return text;
}

// One argument whose kind decides what a function does.
struct Argument {
    // number and text are evaluated in place, and kind records which of them the argument
    // produced.
    double number = 0;
    std::string text;
    uint8_t kind = String;
};

Argument evaluate_argument(Interpreter& interpreter)
{
    Argument a;
    a.kind = interpreter.evaluate(a.number, a.text);
    return a;
}

NumberStyle style_of(const RuntimeState& state)
{
    // Only the decimal separator comes from the state; the other style fields keep their defaults.
    NumberStyle style;
    style.decimal = state.decimal_separator;
    return style;
}

// Deletes count bytes at the 1-based position; a position outside the string
// or a count ≤ 0 leaves it unchanged.
void delete_at(std::string& s, int32_t start, int32_t count)
{
    if (start < 1 || static_cast<size_t>(start) > s.size() || count <= 0)
        return;
    // erase clamps the count at the end: "hello" with start 4 and count 10 gives "hel".
    s.erase(static_cast<size_t>(start) - 1, static_cast<size_t>(count));
}

// Inserts before the 1-based position, clamped to the front and the end.
void insert_at(std::string& s, std::string_view t, int32_t pos)
{
    // pos 0 or below inserts at the front; pos 99 into "abc" gives at = 3, the end.
    const size_t at = pos < 1 ? 0 : std::min(static_cast<size_t>(pos) - 1, s.size());
    s.insert(at, t);
}

// The 1-based position of the first occurrence, or 0.
size_t find_first(std::string_view in, std::string_view sought)
{
    // An empty sought string gives 0, not 1.
    if (sought.empty())
        return 0;
    const size_t at = in.find(sought);
    return at == std::string_view::npos ? 0 : at + 1;
}

size_t find_last(std::string_view in, std::string_view sought)
{
    // Guarded because rfind of an empty string would return the input's length.
    if (sought.empty() || sought.size() > in.size())
        return 0;
    const size_t at = in.rfind(sought);
    return at == std::string_view::npos ? 0 : at + 1;
}

// Digits read from the right in base `from` into a wrapping 32-bit total,
// written again in base `to`.
std::string convert_base(std::string_view digits, double from, int32_t to)
{
    // Only the target base is checked; the source base is used as given.
    if (to < 2 || to > 36)
        throw RuntimeError("ConvertBase: target base " + std::to_string(to) + " is not between 2 and 36");
    uint32_t total = 0;
    double weight = 1;
    for (size_t i = digits.size(); i-- > 0;) {
        const uint8_t d = static_cast<uint8_t>(digits[i]);
        // Bytes above '9' take their code minus 55, so 'A' is 10 and 'Z' 35; others take their
        // code minus 48.
        const double value = d > '9' ? d - 55.0 : d - 48.0;
        // Each digit's term is rounded to 32 bits and added with unsigned wrap. For "1F" from 16,
        // F adds 15 and 1 adds 16, giving 31.
        total += static_cast<uint32_t>(round32(value * weight));
        weight *= from;
    }
    std::string out;
    // Digits are inserted at the front, so the most significant digit comes first; 31 to base 2
    // gives "11111", and a total of 0 gives an empty string.
    while (total != 0) {
        const uint32_t digit = total % static_cast<uint32_t>(to);
        out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10));
        total /= static_cast<uint32_t>(to);
    }
    return out;
}

}

void fn_str_to_num(Interpreter& interpreter, EvalStacks& stacks)
{
    const std::string_view text = interpreter.evaluate_last_text();
    // Scanning uses the state's decimal separator, the same one the number-to-text functions
    // write.
    stacks.push_number(scan_number(text, interpreter.state().decimal_separator));
}

void fn_num_to_str(Interpreter& interpreter, EvalStacks& stacks)
{
    RuntimeState& state = interpreter.state();
    const double x = interpreter.evaluate_number();
    stacks.push_string(format_general(x, 9, state.decimal_separator));
}

void fn_length(Interpreter& interpreter, EvalStacks& stacks)
{
    // Counts bytes.
    stacks.push_number(static_cast<double>(interpreter.evaluate_last_text().size()));
}

void fn_left_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText s(interpreter);
    const int32_t n = round32(interpreter.evaluate_number());
    // A count of 0 or less gives an empty string; a count past the end is clamped by substr.
    stacks.push_string(s.text().substr(0, n <= 0 ? 0 : static_cast<size_t>(n)));
}

void fn_right_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText argument(interpreter);
    const std::string_view s = argument.text();
    const int32_t n = round32(interpreter.evaluate_number());
    // keep is clamped to the length so s.size() - keep cannot go below 0: "abc" with n = 5 keeps
    // all three bytes.
    const size_t keep = n <= 0 ? 0 : std::min(s.size(), static_cast<size_t>(n));
    stacks.push_string(s.substr(s.size() - keep));
}

void fn_mid_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText argument(interpreter);
    // A start below 1 is raised to 1; a start past the end or a count of 0 or less gives an empty
    // string, and substr clamps a long count.
    const int32_t start = std::max(round32(interpreter.evaluate_number()), 1);
    const int32_t count = round32(interpreter.evaluate_number());
    const std::string_view s = argument.text();
    if (count <= 0 || static_cast<size_t>(start) > s.size())
        stacks.push_string({});
    else
        stacks.push_string(s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(count)));
}

void fn_char_of(Interpreter& interpreter, EvalStacks& stacks)
{
    // Keeps the low 8 bits: 321 gives the byte 65.
    const char c = static_cast<char>(round32(interpreter.evaluate_number()) & 0xFF);
    stacks.push_string(std::string_view(&c, 1));
}

void fn_code_of(Interpreter& interpreter, EvalStacks& stacks)
{
    const std::string_view s = interpreter.evaluate_last_text();
    // The first byte read as unsigned (0 to 255); an empty string gives 0.
    stacks.push_number(s.empty() ? 0 : static_cast<uint8_t>(s[0]));
}

void fn_upper_str(Interpreter& interpreter, EvalStacks& stacks)
{
    std::string s = evaluate_text(interpreter);
    // Only ASCII letters change; every other byte is kept.
    for (char& c : s)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    // Moved into the pushed slot rather than copied.
    stacks.push_string_slot() = std::move(s);
}

void fn_lower_str(Interpreter& interpreter, EvalStacks& stacks)
{
    std::string s = evaluate_text(interpreter);
    for (char& c : s)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    stacks.push_string_slot() = std::move(s);
}

void fn_trim_left(Interpreter& interpreter, EvalStacks& stacks)
{
    const std::string_view s = interpreter.evaluate_last_text();
    // Only spaces are trimmed; a string of nothing but spaces gives an empty one.
    const size_t first = s.find_first_not_of(' ');
    stacks.push_string(first == std::string_view::npos ? std::string_view() : s.substr(first));
}

void fn_trim_right(Interpreter& interpreter, EvalStacks& stacks)
{
    const std::string_view s = interpreter.evaluate_last_text();
    const size_t last = s.find_last_not_of(' ');
    stacks.push_string(last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1));
}

void fn_find_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText a(interpreter);
    const ArgumentText b(interpreter);
    const ArgumentText c(interpreter);
    // With a number third, the first two arguments are the text and the string sought; otherwise
    // the first is the start, the second the text and the third the string sought.
    if (c.kind() == Number) {
        stacks.push_number(static_cast<double>(find_first(a.text(), b.text())));
        return;
    }
    // From a start position: the position in the part searched, shifted by
    // the start as given (a fractional start gives a fractional result).
    const double start = a.number() == 0 ? 1 : a.number();
    // A start of 0 counts as 1. From start 3 in "abcabc" seeking "c", the search covers "cabc",
    // finds 1, and gives 1 + 3 - 1 = 3.
    const int32_t from = round32(start);
    if (from < 1 || static_cast<size_t>(from) > b.text().size()) {
        stacks.push_number(0);
        return;
    }
    const size_t q = find_first(b.text().substr(static_cast<size_t>(from) - 1), c.text());
    stacks.push_number(q == 0 ? 0 : static_cast<double>(q) + start - 1);
}

void fn_find_str_last(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText a(interpreter);
    const ArgumentText b(interpreter);
    const ArgumentText c(interpreter);
    // The argument order follows fn_find_str's: a number third selects the two-argument form.
    if (c.kind() == Number) {
        stacks.push_number(static_cast<double>(find_last(a.text(), b.text())));
        interpreter.state().last_string = b.text();
        return;
    }
    // Only the first count bytes of the text are searched; a count past the end searches it all,
    // since substr clamps.
    const int32_t count = round32(a.number() == 0 ? 1 : a.number());
    if (count < 1) {
        stacks.push_number(0);
        return;
    }
    const std::string_view searched = b.text().substr(0, static_cast<size_t>(count));
    stacks.push_number(static_cast<double>(find_last(searched, c.text())));
}

void fn_repeat_char(Interpreter& interpreter, EvalStacks& stacks)
{
    // The count is evaluated before the fill argument, whose kind picks the string or byte form.
    const double n = interpreter.evaluate_number();
    const Argument c = evaluate_argument(interpreter);
    std::string& out = stacks.push_string_slot();
    out.clear();
    if (c.kind == String) {
        const int16_t count = static_cast<int16_t>(round32(n));
        // The string form repeats only the first byte; an empty string gives an empty result.
        if (count > 0 && !c.text.empty())
            out.assign(static_cast<size_t>(count), c.text[0]);
    } else {
        // The byte form fills a buffer of 2048 bytes.
        const int32_t count = std::min(round32(n), 2048);
        if (count > 0)
            out.assign(static_cast<size_t>(count), static_cast<char>(round32(c.number) & 0xFF));
    }
}

void fn_spaces(Interpreter& interpreter, EvalStacks& stacks)
{
    // Uses trunc32 rather than round32, unlike the other counts in this file.
    const int32_t n = trunc32(interpreter.evaluate_number());
    std::string& out = stacks.push_string_slot();
    out.assign(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

void fn_hex_str(Interpreter& interpreter, EvalStacks& stacks)
{
    static const char kHex[] = "0123456789ABCDEF";
    uint32_t v = static_cast<uint32_t>(round32(interpreter.evaluate_number()));
    char text[8];
    // Always eight digits, filled from the right; -1 gives FFFFFFFF and 255 gives 000000FF.
    for (int i = 7; i >= 0; --i, v >>= 4)
        text[i] = kHex[v & 15];
    stacks.push_string(std::string_view(text, 8));
}

void fn_delete_str(Interpreter& interpreter, EvalStacks& stacks)
{
    // Argument order: the string, the start, then the count.
    std::string s = evaluate_text(interpreter);
    const int32_t start = round32(interpreter.evaluate_number());
    const int32_t count = round32(interpreter.evaluate_number());
    delete_at(s, start, count);
    stacks.push_string_slot() = std::move(s);
}

void fn_insert_str(Interpreter& interpreter, EvalStacks& stacks)
{
    // Argument order: the text to insert, then the target string, then the position.
    const ArgumentText t(interpreter);
    std::string s = evaluate_text(interpreter);
    insert_at(s, t.text(), round32(interpreter.evaluate_number()));
    stacks.push_string_slot() = std::move(s);
}

void fn_overwrite_str(Interpreter& interpreter, EvalStacks& stacks)
{
    std::string s = evaluate_text(interpreter);
    const ArgumentText t(interpreter);
    const int32_t pos = round32(interpreter.evaluate_number());
    // Deletes as many bytes as the text inserted, then inserts at the same place: "abcdef", "XY",
    // 2 gives "adef", then "aXYdef". A position past the end deletes nothing and appends.
    delete_at(s, pos, static_cast<int32_t>(std::min<size_t>(t.text().size(), INT32_MAX)));
    insert_at(s, t.text(), pos);
    stacks.push_string_slot() = std::move(s);
}

void fn_bin_str(Interpreter& interpreter, EvalStacks& stacks)
{
    const int32_t n = round32(interpreter.evaluate_number());
    // n's decimal text goes through convert_base from 10 to 2.
    stacks.push_string(convert_base(std::to_string(n), 10, 2));
}

void fn_convert_base(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText s(interpreter);
    const int32_t from = round32(interpreter.evaluate_number());
    const int32_t to = round32(interpreter.evaluate_number());
    // The source base arrives rounded to an integer before convert_base takes it as a double.
    stacks.push_string(convert_base(s.text(), from, to));
}

void fn_field_of(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText s(interpreter);
    const ArgumentText separator(interpreter);
    const std::string_view sep = separator.text();
    const int32_t n = round32(interpreter.evaluate_number());
    std::string_view field;
    // Fields count from 1: "a,b,c" with "," and n = 2 gives "b". An n below 1 or past the last
    // field gives an empty string.
    if (n >= 1) {
        std::string_view rest = s.text();
        int32_t index = 1;
        for (;;) {
            // With an empty separator the whole string is field 1.
            const size_t at = sep.empty() ? std::string_view::npos : rest.find(sep);
            if (index == n) {
                field = rest.substr(0, at);
                break;
            }
            if (at == std::string_view::npos)
                break;
            rest.remove_prefix(at + sep.size());
            ++index;
        }
    }
    stacks.push_string(field);
}

void fn_count_of(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText argument(interpreter);
    // The first argument is held in ArgumentText before the second is evaluated.
    const std::string_view t = interpreter.evaluate_last_text();
    const std::string_view s = argument.text();
    size_t count = 0;
    if (!t.empty())
        for (size_t at = s.find(t); at != std::string_view::npos; at = s.find(t, at + t.size()))
            ++count;
    stacks.push_number(static_cast<double>(count));
}

void fn_replace_all(Interpreter& interpreter, EvalStacks& stacks)
{
    const ArgumentText argument(interpreter);
    const ArgumentText sought(interpreter);
    const std::string_view repl = interpreter.evaluate_last_text();
    const std::string_view s = argument.text();
    const std::string_view find = sought.text();
    std::string& out = stacks.push_string_slot();
    // An empty search string copies the input unchanged.
    if (find.empty()) {
        out.assign(s);
        return;
    }
    out.clear();
    size_t from = 0;
    // Replaces from left to right without overlap; the result is built in the pushed slot.
    for (size_t at = s.find(find); at != std::string_view::npos; at = s.find(find, from)) {
        out.append(s.substr(from, at - from));
        out += repl;
        from = at + find.size();
    }
    out.append(s.substr(from));
}

void fn_format_num(Interpreter& interpreter, EvalStacks& stacks)
{
    const double x = interpreter.evaluate_number();
    const int32_t format = trunc32(interpreter.evaluate_number());
    const int32_t precision = trunc32(interpreter.evaluate_number());
    const int32_t digits = trunc32(interpreter.evaluate_number());
    // format is range-checked before the cast to NumberFormat; the other numbers pass to
    // format_number as given.
    if (format < 0 || format > 4)
        throw RuntimeError("FormatNum: number format " + std::to_string(format) + " is not one of 0 to 4");
    stacks.push_string(format_number(x, static_cast<NumberFormat>(format), precision, digits,
                                     style_of(interpreter.state())));
}

void fn_reverse(Interpreter& interpreter, EvalStacks& stacks)
{
    std::string s = evaluate_text(interpreter);
    std::reverse(s.begin(), s.end());
    stacks.push_string_slot() = std::move(s);
}

void fn_format_str(Interpreter& interpreter, EvalStacks& stacks)
{
    constexpr size_t kMostValues = 50;
    const std::string pattern = evaluate_text(interpreter);
    std::vector<FormatArgument> values;
    CodeStream& code = interpreter.code();
    // Each pass reads one byte from the code stream, and kEndOfExpression ends the argument list.
    while (code.read_u8() != kEndOfExpression) {
        Argument a = evaluate_argument(interpreter);
        // Past 50 values an argument is still evaluated, so the stream keeps moving, but it is
        // dropped.
        if (values.size() >= kMostValues)
            continue;
        FormatArgument v;
        // The template decides each value's type by its position; an argument of the other kind
        // gives 0 or its number as text.
        v.type = template_argument_type(pattern, values.size());
        switch (v.type) {
        case FormatArgument::Type::Integer: v.integer = trunc32(a.kind == Number ? a.number : 0); break;
        case FormatArgument::Type::Float: v.number = a.kind == Number ? a.number : 0; break;
        case FormatArgument::Type::String:
            v.text = a.kind == String ? std::move(a.text) : format_general(a.number, 15, interpreter.state().decimal_separator);
            break;
        }
        values.push_back(std::move(v));
    }
    stacks.push_string(format_template(pattern, values, style_of(interpreter.state())));
}

}
