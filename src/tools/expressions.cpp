// Expressions: the infix (and bracketed postfix) text of the language, emitted
// as the evaluator's postfix tokens, and listed back from them. Operator
// spellings and binding strengths come from the token table.
#include "tools/layout.hpp"

#include "eval/function_table.hpp"
#include "eval/token_table.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace basalt::tools {

namespace {

// ---- rows ----------------------------------------------------------------------

const TokenRow* find_operator(std::string_view spelling, TokenClass token_class)
{
    // Walks the table in order and returns the first row of this class whose spelling matches,
    // ignoring case. Rows with an empty spelling are never matched here and can only be found by
    // name.
    for (const TokenRow& row : token_rows())
        if (row.token_class == token_class && !row.spelling.empty() && equals_ignoring_case(row.spelling, spelling))
            return &row;
    return nullptr;
}

const TokenRow* find_operator_by_name(std::string_view name)
{
    // Matches any binary or unary row by its row name, ignoring case. The postfix reader uses this
    // as a last resort, for operators whose spelling reads back as a different row.
    for (const TokenRow& row : token_rows())
        if (row.token_class != TokenClass::Operand && equals_ignoring_case(row.name, name))
            return &row;
    return nullptr;
}

// The operand row whose layout is exactly this (for example "gvar" for global
// variables, "literal" for constants).
const TokenRow* operand_with_layout(std::string_view layout)
{
    // The layout must match exactly and case counts, unlike the case-insensitive lookup by row
    // name below.
    for (const TokenRow& row : token_rows())
        if (row.token_class == TokenClass::Operand && row.layout == layout)
            return &row;
    return nullptr;
}

const TokenRow* operand_with_name(std::string_view name)
{
    for (const TokenRow& row : token_rows())
        if (row.token_class == TokenClass::Operand && equals_ignoring_case(row.name, name))
            return &row;
    return nullptr;
}

const TokenRow& required_operand(std::string_view layout)
{
    // A missing row is a defect of the token table, not of the source text, so this throws
    // logic_error instead of reporting a parse error.
    const TokenRow* row = operand_with_layout(layout);
    if (!row)
        throw std::logic_error("the token table has no operand with layout '" + std::string(layout) + "'");
    return *row;
}

const TokenRow& negate_row()
{
    // Negative named constants are emitted as their magnitude followed by this token.
    const TokenRow* row = find_operator("-", TokenClass::Unary);
    if (!row)
        throw std::logic_error("the token table has no unary '-'");
    return *row;
}

// An operator token as the text of the language shows it: its spelling when
// that spelling reads back as this token, else its row name.
std::string operator_text(const TokenRow& row, bool postfix)
{
    // In bracketed postfix the reader looks a spelling up as binary first, then unary. If that
    // lookup lands on another row, for example a unary row sharing its spelling with a binary one,
    // the row name is printed instead. Infix text always shows the spelling, because position
    // decides unary or binary there.
    if (postfix) {
        const TokenRow* by_spelling = find_operator(row.spelling, TokenClass::Binary);
        if (!by_spelling)
            by_spelling = find_operator(row.spelling, TokenClass::Unary);
        if (by_spelling != &row)
            return std::string(row.name);
    }
    return std::string(row.spelling);
}

// ---- literals ------------------------------------------------------------------

enum LiteralType : uint8_t { LitString = 0, LitByte, LitShort, LitInteger, LitWord, LitLong, LitSingle, LitDouble };

void emit_integer_literal(CodeBuffer& c, uint8_t literal_code, int64_t value)
{
    c.u8(literal_code);
    // Picks the smallest type by upper bound: 200 becomes byte, 1000 becomes short, 40000 becomes
    // integer, and 3000000000 becomes a double.
    if (value <= 255) {
        c.u8(LitByte);
        c.u8(static_cast<uint8_t>(value));
    } else if (value <= 32767) {
        c.u8(LitShort);
        c.u16(static_cast<uint16_t>(value));
    } else if (value <= std::numeric_limits<int32_t>::max()) {
        c.u8(LitInteger);
        c.u32(static_cast<uint32_t>(value));
    } else {
        c.u8(LitDouble);
        c.f64(static_cast<double>(value));
    }
}

template <typename T> std::optional<T> parse_float_text(std::string_view text)
{
    T value{};
    // The whole text must be consumed, so "1.5x" yields nullopt rather than 1.5.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool looks_fractional(std::string_view text)
{
    // A hex number such as "0x1E" contains an 'E' but is not fractional. The second character
    // marks hex, so the exponent test is skipped for it.
    const bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
    return !hex && text.find_first_of(".eE") != std::string_view::npos;
}

// A number as written: whole numbers take the smallest integer literal type
// that holds them, anything with a point or exponent (or too large) a double.
void emit_number(LineParser& p, CodeBuffer& c, uint8_t literal_code, const Token& token)
{
    if (!looks_fractional(token.text)) {
        // A whole number that parse_integer_text rejects falls through and is tried as a double.
        if (auto value = parse_integer_text(token.text)) {
            emit_integer_literal(c, literal_code, *value);
            return;
        }
    }
    // "1e3" arrives here and becomes the double 1000. Only text that also fails as a double is an
    // error.
    auto value = parse_float_text<double>(token.text);
    if (!value)
        p.fail("number '" + token.text + "' is out of range");
    c.u8(literal_code);
    c.u8(LitDouble);
    c.f64(*value);
}

std::string shortest_text(double value)
{
    char buffer[64];
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // value. The single-precision overload below keeps float literals exact the same way.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string shortest_text(float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string hex_bits(uint64_t bits, int digits)
{
    char buffer[32];
    // Zero-pads to `digits` hex digits, so the bits 0x7FC00000 with 8 digits print as
    // "0x7FC00000".
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(bits));
    return buffer;
}

// lit(VALUE, TYPE): a literal of an explicit type.
void parse_typed_literal(LineParser& p, CodeBuffer& c)
{
    p.expect("(");
    // The sign is taken here because number tokens carry none. Without it, a negative value could
    // not be stored in a typed literal.
    const bool negative = p.accept("-");
    const Token value = p.peek();
    if (value.type != TokenType::Number)
        p.fail_expected("a number");
    p.next();
    p.expect(",");
    const size_t type_at = p.mark();
    uint8_t type = 0;
    // The type may be a kind name given as an identifier or a bare number from 0 to 255. Both
    // forms go through the range check below.
    if (auto named = kind_from_name(p.peek().text); named && p.peek().type == TokenType::Identifier) {
        type = *named;
        p.next();
    } else {
        type = static_cast<uint8_t>(p.integer(0, 255, "a literal type"));
    }
    // Type 0 (string) and codes above double carry no number, so they are refused.
    if (type < LitByte || type > LitDouble) {
        // Rewinds so that the error points at the type and not at the closing bracket.
        p.reset(type_at);
        p.fail_expected("a literal type (byte, short, integer, word, long, single, double)");
    }
    p.expect(")");
    c.u8(type);
    // Single and double take the value text as a float and store it at that width, with no range
    // check beyond what from_chars accepts.
    if (type == LitSingle || type == LitDouble) {
        if (type == LitSingle) {
            auto parsed = parse_float_text<float>(value.text);
            if (!parsed)
                p.fail("'" + value.text + "' is not a single-precision number");
            c.f32(negative ? -*parsed : *parsed);
        } else {
            auto parsed = parse_float_text<double>(value.text);
            if (!parsed)
                p.fail("'" + value.text + "' is not a double-precision number");
            c.f64(negative ? -*parsed : *parsed);
        }
        return;
    }
    // Text with a point or exponent is refused here even when its value is whole, such as "2.0".
    auto parsed = looks_fractional(value.text) ? std::nullopt : parse_integer_text(value.text);
    if (!parsed)
        p.fail("'" + value.text + "' is not a whole number");
    const int64_t number = negative ? -*parsed : *parsed;
    struct Range {
        int64_t low, high;
    };
    // The ranges are indexed by literal type; string and the two float types never reach them. For
    // example, lit(-1, short) passes -32768..32767 and is stored as u16 0xFFFF.
    const Range ranges[] = {
        {0, 0}, {0, 255}, {-32768, 32767}, {INT32_MIN, INT32_MAX}, {0, 65535}, {INT32_MIN, INT32_MAX}};
    if (number < ranges[type].low || number > ranges[type].high)
        p.fail(std::to_string(number) + " does not fit a " + kind_text(type) + " literal");
    if (type == LitByte)
        c.u8(static_cast<uint8_t>(number));
    else if (type == LitShort || type == LitWord)
        c.u16(static_cast<uint16_t>(number));
    else
        c.u32(static_cast<uint32_t>(number));
}

void parse_bits_literal(LineParser& p, CodeBuffer& c, bool wide)
{
    p.expect("(");
    // bits64 reads its own hex digits as uint64_t, because p.integer returns int64_t and could not
    // hold patterns with the top bit set.
    const int64_t bits = wide ? 0 : p.integer(0, 0xFFFFFFFF, "the bits of a single");
    if (wide) {
        const Token& token = p.peek();
        std::optional<uint64_t> value;
        if (token.type == TokenType::Number && token.text.size() > 2 &&
            (token.text[1] == 'x' || token.text[1] == 'X')) {
            uint64_t v = 0;
            auto [end, error] = std::from_chars(token.text.data() + 2, token.text.data() + token.text.size(), v, 16);
            if (error == std::errc() && end == token.text.data() + token.text.size())
                value = v;
        }
        if (!value)
            p.fail_expected("the bits of a double in hex (0x...)");
        p.next();
        p.expect(")");
        c.u8(LitDouble);
        c.bytes.resize(c.bytes.size() + 8);
        // The eight bytes of the uint64_t are copied as they lie in memory.
        std::memcpy(c.bytes.data() + c.bytes.size() - 8, &*value, 8);
        return;
    }
    p.expect(")");
    c.u8(LitSingle);
    c.u32(static_cast<uint32_t>(bits));
}

// ---- the expression tree of a listing ---------------------------------------

struct Piece {
    // Raw stands for bytes that have no token row, or an operand whose print fell back to
    // token(...). Any Raw piece keeps the expression out of infix form.
    enum Kind : uint8_t { Operand, Binary, Unary, Raw } kind = Operand;
    const TokenRow* row = nullptr;
    // [begin, end) is the piece's byte range in the payload. It is used to check, piece by piece,
    // that the printed text reassembles to those bytes.
    size_t begin = 0;
    size_t end = 0;
    std::string text; // operands and raw tokens
};

struct Node {
    const Piece* piece;
    // The height of the subtree; leaves count 1. It is checked against kMaxInfixDepth while the
    // tree is built.
    unsigned depth = 1;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right; // binary: right operand; unary: the operand
};

std::string infix_text(const Node& node);

std::string child_text(const Node& child, uint8_t parent_precedence, bool right_side)
{
    std::string text = infix_text(child);
    // Operands never need brackets.
    if (child.piece->kind == Piece::Operand)
        return text;
    const uint8_t precedence = child.piece->row->precedence;
    // parse_binary reads the right operand at precedence + 1, so binary operators group from the
    // left. An equal-precedence binary child on the right, as in a - (b - c), must keep its
    // brackets, while one on the left must not.
    const bool wrap = precedence < parent_precedence ||
                      (precedence == parent_precedence && right_side && child.piece->kind == Piece::Binary);
    return wrap ? "(" + text + ")" : text;
}

std::string infix_text(const Node& node)
{
    const Piece& piece = *node.piece;
    if (piece.kind == Piece::Operand)
        return piece.text;
    const uint8_t precedence = piece.row->precedence;
    if (piece.kind == Piece::Unary) {
        std::string spelling = operator_text(*piece.row, false);
        // A spelling starting with a letter needs a space before its operand so that both read as
        // separate words; a symbol such as '-' does not.
        const bool word = !spelling.empty() && std::isalpha(static_cast<unsigned char>(spelling[0]));
        // parse_unary reads the operand with parse_binary at the unary's own precedence. An
        // equal-precedence binary child therefore reads back under the unary without brackets.
        return spelling + (word ? " " : "") + child_text(*node.right, precedence, false);
    }
    return child_text(*node.left, precedence, false) + " " + operator_text(*piece.row, false) + " " +
           child_text(*node.right, precedence, true);
}

// Deeper trees are listed in postfix form, which needs no recursion to print
// or to read back.
constexpr unsigned kMaxInfixDepth = 100;

// Builds one tree from the postfix pieces; null when they do not form one.
std::unique_ptr<Node> build_tree(const std::vector<Piece>& pieces)
{
    std::vector<std::unique_ptr<Node>> stack;
    // A stack machine over the postfix order. For a b + c *, the + takes a and b, then * takes
    // that node and c, leaving one tree.
    for (const Piece& piece : pieces) {
        auto node = std::make_unique<Node>();
        node->piece = &piece;
        switch (piece.kind) {
        case Piece::Operand: break;
        case Piece::Unary:
            if (stack.empty())
                return nullptr;
            node->right = std::move(stack.back());
            stack.pop_back();
            break;
        case Piece::Binary:
            if (stack.size() < 2)
                return nullptr;
            node->right = std::move(stack.back());
            stack.pop_back();
            node->left = std::move(stack.back());
            stack.pop_back();
            break;
        // Raw bytes have no known arity, so no tree can be formed.
        case Piece::Raw: return nullptr;
        }
        node->depth = 1 + std::max(node->left ? node->left->depth : 0u, node->right ? node->right->depth : 0u);
        // Above 100 levels the caller falls back to postfix, so neither printing nor reading back
        // recurses that deep.
        if (node->depth > kMaxInfixDepth)
            return nullptr;
        stack.push_back(std::move(node));
    }
    // Leftover operands such as "a b" leave two entries, and that is not a single expression.
    if (stack.size() != 1)
        return nullptr;
    return std::move(stack.back());
}

std::string raw_text(const std::vector<uint8_t>& payload, size_t begin, size_t end)
{
    // Lists bytes in decimal, so 5 and 17 give "token(5 17)". parse_operand copies these back
    // verbatim.
    std::string text = "token(";
    for (size_t i = begin; i < end; ++i) {
        if (i > begin)
            text += ' ';
        text += std::to_string(payload[i]);
    }
    return text + ")";
}

// An operand as text: a variable, literal, parameter, array element or
// structure field stands alone, a built-in function is Name(ARGUMENTS), any
// other operand RowName(ITEMS).
std::string operand_text(Decoder& d, const TokenRow& row)
{
    const std::vector<LayoutStep> steps = layout_steps(row.layout);
    // These operand kinds have one layout item whose printed form identifies the operand by
    // itself, so no row name is needed.
    if (steps.size() == 1 && steps[0].item &&
        (steps[0].name == "gvar" || steps[0].name == "lvar" || steps[0].name == "literal" ||
         steps[0].name == "parameter" || steps[0].name == "element" || steps[0].name == "structurefield" ||
         steps[0].name == "structureelementfield" || steps[0].name == "objectread" ||
         steps[0].name == "objectelementread")) {
        Words words;
        steps[0].item->print(d, words);
        return words.text();
    }
    // A built-in call prints as Name(ARGUMENTS). The function number is recorded in last_u8, which
    // the argument printing can consult.
    if (steps.size() == 2 && steps[0].name == "u8" && steps[1].name == "function") {
        const uint8_t number = d.u8();
        d.last_u8 = number;
        if (const FunctionRow* function = find_function(number))
            return std::string(function->name) + print_function_arguments(d, *function);
        // An unknown function number keeps the generic form, which parse_operand reads back
        // through operand_with_name.
        return std::string(row.name) + "(" + std::to_string(number) + ")";
    }
    // Any other operand prints its whole layout inside RowName(...), matching the
    // operand_with_name branch of parse_operand.
    Words words;
    print_layout(d, row.layout, words);
    return std::string(row.name) + "(" + words.text() + ")";
}

bool parse_postfix_operator(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    if (token.type != TokenType::Punct && token.type != TokenType::Identifier)
        return false;
    // An identifier followed by "(" is a call or a RowName(...) operand, not an operator.
    if (token.type == TokenType::Identifier && p.is("(", 1))
        return false;
    // Lookup order is binary spelling, unary spelling, then row name, the same order operator_text
    // relies on when printing.
    const TokenRow* row = find_operator(token.text, TokenClass::Binary);
    if (!row)
        row = find_operator(token.text, TokenClass::Unary);
    if (!row && token.type == TokenType::Identifier)
        row = find_operator_by_name(token.text);
    if (!row)
        return false;
    p.next();
    c.u8(row->code);
    return true;
}

void parse_binary(LineParser& p, CodeBuffer& c, unsigned min_precedence);

// Bounds the recursion of the expression reader, so that no source line can
// exhaust the stack.
class NestingGuard {
public:
    explicit NestingGuard(LineParser& parser) : m_parser(parser)
    {
        // Each nested expression, unary operand or bracket adds one level. More than 1000 levels
        // is reported as a source error.
        if (++m_parser.nesting > kMaxNesting) {
            // The increment is undone first, because a constructor that throws never runs the
            // destructor.
            --m_parser.nesting;
            m_parser.fail("expression nested more than " + std::to_string(kMaxNesting) + " levels deep");
        }
    }
    ~NestingGuard() { --m_parser.nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    static constexpr unsigned kMaxNesting = 1000;
    LineParser& m_parser;
};

void parse_unary(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    if (token.type == TokenType::Punct || token.type == TokenType::Identifier) {
        // Postfix order: the operand's bytes come first, then the operator code.
        if (const TokenRow* row = find_operator(token.text, TokenClass::Unary)) {
            p.next();
            NestingGuard guard(p);
            parse_binary(p, c, row->precedence);
            c.u8(row->code);
            return;
        }
    }
    // Brackets emit no bytes; they only reset the minimum precedence to 0.
    if (p.accept("(")) {
        NestingGuard guard(p);
        parse_binary(p, c, 0);
        p.expect(")");
        return;
    }
    parse_operand(p, c);
}

void parse_binary(LineParser& p, CodeBuffer& c, unsigned min_precedence)
{
    // Precedence climbing. For a - b - c, the right operand is read at precedence + 1, so it stops
    // at the second '-'. The loop then yields a b - c -.
    parse_unary(p, c);
    while (true) {
        const Token& token = p.peek();
        if (token.type != TokenType::Punct && token.type != TokenType::Identifier)
            return;
        const TokenRow* row = find_operator(token.text, TokenClass::Binary);
        if (!row || row->precedence < min_precedence)
            return;
        p.next();
        parse_binary(p, c, row->precedence + 1u);
        c.u8(row->code);
    }
}

}

const TokenRow* find_token(uint8_t code)
{
    // Returns the first row with this code, or null when no row has it.
    for (const TokenRow& row : token_rows())
        if (row.code == code)
            return &row;
    return nullptr;
}

std::string print_literal(Decoder& d)
{
    const uint8_t type = d.u8();
    switch (type) {
    case LitString: {
        // The length is signed, and a negative length cannot be read, so decoding fails.
        // parse_literal caps strings at 32767 bytes to match.
        const int16_t length = d.s16();
        if (length < 0)
            throw DecodeFailure{};
        return quote_string(d.bytes(static_cast<size_t>(length)));
    }
    case LitByte: return std::to_string(d.u8());
    case LitShort: {
        const int16_t v = d.s16();
        // emit_number picks a short only for 256 to 32767. A plain number therefore reassembles to
        // a short only in that range; smaller or negative values need the explicit form.
        return v >= 256 ? std::to_string(v) : "lit(" + std::to_string(v) + ", short)";
    }
    case LitInteger: {
        const int32_t v = d.s32();
        // An integer equal to a subroutine's address prints as its name, which parse_operand turns
        // back into an Absolute fixup.
        if (d.naming().is_sub(v))
            return d.naming().address(static_cast<uint32_t>(v));
        // Likewise, emit_number picks integer only from 32768 upward.
        return v >= 32768 ? std::to_string(v) : "lit(" + std::to_string(v) + ", integer)";
    }
    // emit_number never chooses word or long, so these types always need the explicit form.
    case LitWord: return "lit(" + std::to_string(d.u16()) + ", word)";
    case LitLong: return "lit(" + std::to_string(d.s32()) + ", long)";
    case LitSingle: {
        const float v = d.f32();
        // The bits form keeps the exact pattern of infinities and NaNs, including the NaN payload,
        // which decimal text cannot.
        if (!std::isfinite(v)) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            return "bits32(" + hex_bits(bits, 8) + ")";
        }
        // A bare number never assembles to a single, so the explicit form is required.
        return "lit(" + shortest_text(v) + ", single)";
    }
    case LitDouble: {
        const double v = d.f64();
        if (!std::isfinite(v)) {
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            return "bits64(" + hex_bits(bits, 16) + ")";
        }
        std::string text = shortest_text(v);
        // A leading '-' would read back as the unary negate token, so negative doubles, including
        // -0.0, use the typed form.
        if (std::signbit(v))
            return "lit(" + text + ", double)";
        // 2.0 prints as "2", which would reassemble as a byte. The added ".0" makes emit_number
        // choose a double. Values above INT32_MAX already become doubles as bare integers.
        if (text.find_first_of(".eE") == std::string::npos && v <= std::numeric_limits<int32_t>::max())
            text += ".0";
        return text;
    }
    default:
        // An unknown literal type carries no value; only the raw form shows it.
        return raw_text(d.payload(), d.position() - 2, d.position());
    }
}

void parse_literal(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    if (token.type == TokenType::Number) {
        CodeBuffer literal;
        emit_number(p, literal, 0, token);
        p.next();
        // emit_number writes a placeholder operand byte 0 first; it is dropped because the caller
        // writes the operand code.
        c.bytes.insert(c.bytes.end(), literal.bytes.begin() + 1, literal.bytes.end());
        return;
    }
    if (token.type == TokenType::String) {
        // The length is written as u16, but print_literal reads it back as s16, so 32767 is the
        // largest length that round-trips.
        if (token.text.size() > 32767)
            p.fail("a string literal holds at most 32767 bytes");
        c.u8(LitString);
        c.u16(static_cast<uint16_t>(token.text.size()));
        c.bytes.insert(c.bytes.end(), token.text.begin(), token.text.end());
        p.next();
        return;
    }
    // A keyword only when followed by "(", so a name such as lit can still be used elsewhere.
    if (p.is("lit") && p.is("(", 1)) {
        p.next();
        parse_typed_literal(p, c);
        return;
    }
    if ((p.is("bits32") || p.is("bits64")) && p.is("(", 1)) {
        const bool wide = p.is("bits64");
        p.next();
        parse_bits_literal(p, c, wide);
        return;
    }
    p.fail_expected("a literal");
}

void parse_operand(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    if (token.type == TokenType::Number || token.type == TokenType::String) {
        // Number and string tokens go through the literal operand row.
        c.u8(required_operand("literal").code);
        parse_literal(p, c);
        return;
    }
    if (token.type != TokenType::Identifier)
        p.fail_expected("an expression");

    if (p.is("(", 1)) {
        if (p.is("lit") || p.is("bits32") || p.is("bits64")) {
            c.u8(required_operand("literal").code);
            parse_literal(p, c);
            return;
        }
        if (p.is("token")) {
            p.next();
            p.next();
            // Reads one byte per number; commas between them are optional, so "token(5 17)" and
            // "token(5, 17)" give the same bytes.
            do
                c.u8(static_cast<uint8_t>(p.integer(0, 255, "a byte")));
            while (!p.is(")") && (p.accept(",") || true));
            p.expect(")");
            return;
        }
        // Built-in names are checked before operand row names.
        if (const FunctionRow* function = find_function(token.text)) {
            p.next();
            c.u8(required_operand("u8 function").code);
            c.u8(function->number);
            p.last_u8 = function->number;
            parse_function_arguments(p, *function, c);
            return;
        }
        // The generic RowName(ITEMS) form, the counterpart of the fallback in operand_text.
        if (const TokenRow* row = operand_with_name(token.text)) {
            p.next();
            p.next();
            c.u8(row->code);
            parse_layout(p, row->layout, c);
            p.expect(")");
            return;
        }
    }

    // Object members are tried before structures, and both before plain references.
    if (const std::string_view layout = object_operand_layout(token.text); !layout.empty()) {
        c.u8(required_operand(layout).code);
        find_layout_item(layout)->parse(p, c);
        return;
    }

    if (const std::string_view layout = structure_operand_layout(token.text); !layout.empty()) {
        c.u8(required_operand(layout).code);
        find_layout_item(layout)->parse(p, c);
        return;
    }

    // Covers g., l., p. and a. references.
    if (auto ref = p.reference("glpa")) {
        const size_t after = p.mark();
        // Steps back one position so the layout item reads the reference from its start.
        p.reset(after - 1);
        switch (ref->prefix) {
        case 'g':
            c.u8(required_operand("gvar").code);
            find_layout_item("gvar")->parse(p, c);
            return;
        case 'l':
            c.u8(required_operand("lvar").code);
            find_layout_item("lvar")->parse(p, c);
            return;
        case 'p':
            c.u8(required_operand("parameter").code);
            find_layout_item("parameter")->parse(p, c);
            return;
        // Only 'a' remains: an array element, whose operand row has the layout "kind s16
        // subscripts".
        default:
            c.u8(required_operand("kind s16 subscripts").code);
            find_layout_item("element")->parse(p, c);
            return;
        }
    }

    if (const Symbol* symbol = p.symbols().find(token.text)) {
        if (symbol->kind == Symbol::Kind::Constant) {
            p.next();
            const uint8_t literal = required_operand("literal").code;
            // A negative constant such as -5 becomes the literal 5 followed by the negate token,
            // the same bytes that the infix text "-5" assembles to.
            if (symbol->value >= 0) {
                emit_integer_literal(c, literal, symbol->value);
            } else {
                emit_integer_literal(c, literal, -symbol->value);
                c.u8(negate_row().code);
            }
            return;
        }
        if (symbol->kind == Symbol::Kind::Sub) {
            // A subroutine's address as a number: an integer literal filled in
            // once the layout is known.
            p.next();
            c.u8(required_operand("literal").code);
            c.u8(LitInteger);
            // Writes placeholder bytes that are filled with the subroutine's address once the
            // layout is known.
            c.fixup(FixupKind::Absolute, token.text, 0, p.line());
            return;
        }
    }
    p.fail_expected("an expression");
}

void parse_expression(LineParser& p, CodeBuffer& c)
{
    // Function calls inside set last_u8; the layout around this expression
    // still needs its own.
    const int64_t outer_u8 = p.last_u8;
    // The guard counts this expression against the same limit as nested brackets and unary
    // operands.
    NestingGuard guard(p);
    // The bracketed form is a plain sequence of operators and operands in postfix order, with no
    // precedence or arity checks; it mirrors what print_expression emits for tokens that form no
    // tree.
    if (p.accept("[")) {
        while (!p.accept("]")) {
            if (p.at_end())
                p.fail_expected("']'");
            if (!parse_postfix_operator(p, c))
                parse_operand(p, c);
        }
    } else {
        parse_binary(p, c, 0);
    }
    // Both forms end with the same end byte; the printer stops at it.
    c.u8(kEndOfExpression);
    p.last_u8 = outer_u8;
}

std::string print_expression(Decoder& d)
{
    // Expressions nested in function arguments and subscripts: a payload made
    // of nothing but nested calls is listed as bytes rather than exhausting
    // the stack.
    constexpr unsigned kMaxDecodeNesting = 64;
    // Reaching 64 levels fails decoding, so the caller can list the bytes in raw form instead.
    if (d.nesting >= kMaxDecodeNesting)
        throw DecodeFailure{};
    ++d.nesting;
    // Undoes the increment on every exit, including the DecodeFailure thrown by nested reads.
    struct Leave {
        Decoder& decoder;
        ~Leave() { --decoder.nesting; }
    } leave{d};
    const size_t begin = d.position();
    std::vector<Piece> pieces;
    while (true) {
        // Reads tokens up to the end byte. That byte is consumed, and the pieces' ranges stop
        // before it.
        const size_t start = d.position();
        const uint8_t code = d.u8();
        if (code == kEndOfExpression)
            break;
        Piece piece;
        piece.begin = start;
        piece.row = find_token(code);
        // An unknown code has no known operand bytes, so only that single byte is taken.
        if (!piece.row) {
            piece.kind = Piece::Raw;
            piece.text = raw_text(d.payload(), start, start + 1);
        } else if (piece.row->token_class == TokenClass::Operand) {
            // Operand printing can change last_u8 through function calls; the value around this
            // expression is restored.
            const int64_t outer_u8 = d.last_u8;
            piece.text = operand_text(d, *piece.row);
            d.last_u8 = outer_u8;
            // An operand that printed as raw bytes cannot be placed in a tree.
            if (piece.text.starts_with("token("))
                piece.kind = Piece::Raw;
        } else {
            piece.kind = piece.row->token_class == TokenClass::Binary ? Piece::Binary : Piece::Unary;
        }
        piece.end = d.position();
        pieces.push_back(std::move(piece));
    }
    const size_t end = d.position();

    // Infix is preferred. When verification is on, it is kept only if it reassembles to exactly
    // these bytes, end byte included.
    if (auto tree = build_tree(pieces)) {
        std::string text = infix_text(*tree);
        if (!d.verify || reassembles_to(text, parse_expression, d.payload(), begin, end, d.naming()))
            return text;
    }

    // The bracketed postfix fallback. Each operator is named so that it reads back as the same
    // row.
    std::string text = "[";
    for (const Piece& piece : pieces) {
        text += ' ';
        if (piece.kind == Piece::Binary || piece.kind == Piece::Unary) {
            text += operator_text(*piece.row, true);
        } else if (piece.kind == Piece::Operand && d.verify &&
                   !reassembles_to(piece.text, parse_operand, d.payload(), piece.begin, piece.end, d.naming())) {
            // An operand whose text would not reassemble to its own bytes is listed as those
            // bytes.
            text += raw_text(d.payload(), piece.begin, piece.end);
        } else {
            text += piece.text;
        }
    }
    text += " ]";
    // When even the bracketed form does not reassemble, the whole range except the end byte
    // becomes one token(...), which parse_expression follows with the end byte again.
    if (d.verify && !reassembles_to(text, parse_expression, d.payload(), begin, end, d.naming())) {
        const std::string raw = raw_text(d.payload(), begin, end - 1);
        // When no bytes precede the end byte, the listing is the empty bracket form.
        return end - 1 > begin ? "[ " + raw + " ]" : "[ ]";
    }
    return text;
}

}
