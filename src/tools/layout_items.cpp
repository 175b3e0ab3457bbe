// The layout items: one print routine and one parse routine each, in a table
// keyed by the item's name in the runtime's layout strings.
#include "tools/layout.hpp"

#include "eval/function_table.hpp"
#include "objects/object_model.hpp"

#include <array>

namespace basalt::tools {

namespace {

// ---- shared pieces ---------------------------------------------------------

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    // The separator goes before every part except the first, so {"a", "b", "c"} joined with ", "
    // gives "a, b, c"; a single part comes back alone, and an empty vector gives an empty string.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string word_text(Decoder& decoder, void (*print)(Decoder&, Words&))
{
    // A fresh Words collects only what this one print routine adds, so print_function_arguments
    // can keep its text as a single argument part.
    Words words;
    print(decoder, words);
    return words.text();
}

// A byte written before an expression (separators, markers); shown only when
// it is not the default.
std::string marker_text(uint8_t value, uint8_t default_value = 0)
{
    // The trailing space lets the result sit directly in front of the expression text. The default
    // (0) gives nothing, and 5 gives "marker(5) ", so the operand reads "marker(5) x".
    return value == default_value ? std::string() : "marker(" + std::to_string(value) + ") ";
}

uint8_t parse_marker(LineParser& parser, std::initializer_list<uint8_t> excluded, uint8_t default_value = 0)
{
    // The position is saved before the modifier is read, so a refused value can be reported from
    // where marker(N) began rather than after it.
    const size_t at = parser.mark();
    const auto value = parser.modifier("marker", 0, 255);
    // Without marker(N) in the source the default byte is written, which is exactly what
    // marker_text leaves out when printing, so the two round-trip.
    if (!value)
        return default_value;
    // The excluded values are bytes that mean something else at this point in the stream. An
    // example is 11, which several lists read as their end. Writing such a value as a marker would
    // change how the following bytes decode.
    for (uint8_t bad : excluded) {
        if (*value == bad) {
            parser.reset(at);
            parser.fail_expected("a marker other than " + std::to_string(bad) + " here");
        }
    }
    return static_cast<uint8_t>(*value);
}

// A parenthesised list of items separated by commas, possibly empty; returns
// how many there were.
template <typename ParseItem>
size_t parse_parenthesised(LineParser& parser, ParseItem parse_item)
{
    // Returns the number of items, so "()" gives 0 and "(a, b)" gives 2. The lambda decides which
    // buffer each item writes into.
    parser.expect("(");
    size_t count = 0;
    // The empty case is checked first, so "()" is accepted without calling parse_item on the
    // closing parenthesis.
    if (!parser.is(")")) {
        do {
            parse_item();
            ++count;
        } while (parser.accept(","));
    }
    parser.expect(")");
    return count;
}

// One item of a list that ends with the byte 11: a separator byte (any but 11),
// then an expression.
void parse_marked_expression(LineParser& parser, CodeBuffer& c);

// A form byte where the language has a default, written form(N) before the
// reference.
std::string form_text(uint8_t form, uint8_t default_form)
{
    // Used where the written syntax already implies one form byte. A form equal to the default
    // prints nothing; any other prints "form(N) " before the name, which the parse side reads back
    // with modifier("form").
    return form == default_form ? "" : "form(" + std::to_string(form) + ") ";
}

uint8_t parse_kind(LineParser& parser)
{
    // A kind name is tried first. An identifier that is not a known name is left unconsumed, so
    // the integer fallback reports the error at that identifier.
    const Token& token = parser.peek();
    if (token.type == TokenType::Identifier) {
        if (auto kind = kind_from_name(token.text)) {
            parser.next();
            return *kind;
        }
    }
    // The numeric fallback lets codes without a name still be written and parsed, in the range 0
    // to 255.
    return static_cast<uint8_t>(parser.integer(0, 255, "a kind (string, byte, short, ..., variant, or 0 to 255)"));
}

// 16-bit indexes are accepted signed or unsigned; the bytes are the same.
uint16_t index16(LineParser& parser, int64_t value)
{
    // Accepting -32768 to 65535 lets either reading of the same two bytes be written. For example,
    // -1 and 65535 both become 0xFFFF, and -32768 and 32768 both become 0x8000.
    if (value < -32768 || value > 65535)
        parser.fail("index " + std::to_string(value) + " does not fit 16 bits");
    return static_cast<uint16_t>(value);
}

std::string reference_text(char prefix, uint8_t kind, int64_t index)
{
    // Builds the PREFIX.KIND.INDEX spelling that parser.reference reads back. For example, prefix
    // 'g' with index 3 gives "g.", then the kind's text, then ".3".
    return std::string(1, prefix) + "." + kind_text(kind) + "." + std::to_string(index);
}

VarRef expect_reference(LineParser& parser, std::string_view prefixes, std::string_view what)
{
    // prefixes lists the leading letters allowed here, such as "gl" for a global or local
    // variable; what is the expected-text used when nothing matches.
    auto ref = parser.reference(prefixes);
    if (!ref)
        parser.fail_expected(what);
    return *ref;
}

// ---- integers and names ------------------------------------------------------

void print_u8(Decoder& d, Words& w)
{
    // The byte is kept in last_u8 because a later "function" item in the same layout looks up its
    // function row by it.
    d.last_u8 = d.u8();
    w.add(std::to_string(d.last_u8));
}
void parse_u8(LineParser& p, CodeBuffer& c)
{
    // As on the print side, p.last_u8 is read by parse_function to choose the function row whose
    // argument layout follows.
    p.last_u8 = p.integer(0, 255, "a number");
    c.u8(static_cast<uint8_t>(p.last_u8));
}
void print_u16(Decoder& d, Words& w) { w.add(std::to_string(d.u16())); }
void parse_u16(LineParser& p, CodeBuffer& c) { c.u16(static_cast<uint16_t>(p.integer(0, 65535, "a number"))); }
void print_s16(Decoder& d, Words& w) { w.add(std::to_string(d.s16())); }
// The range is signed but the bytes come from the same u16 write, so -1 is stored as 0xFFFF.
void parse_s16(LineParser& p, CodeBuffer& c) { c.u16(static_cast<uint16_t>(p.integer(-32768, 32767, "a number"))); }
void print_u32(Decoder& d, Words& w) { w.add(std::to_string(d.u32())); }
void parse_u32(LineParser& p, CodeBuffer& c) { c.u32(static_cast<uint32_t>(p.integer(0, 0xFFFFFFFF, "a number"))); }

void print_kind(Decoder& d, Words& w) { w.add(kind_text(d.u8())); }
void parse_kind_item(LineParser& p, CodeBuffer& c) { c.u8(parse_kind(p)); }

void print_scalar(Decoder& d, Words& w, char prefix)
{
    // The kind byte precedes the 16-bit index, in the same order parse_scalar writes them; the
    // index prints as signed.
    const uint8_t kind = d.u8();
    w.add(reference_text(prefix, kind, d.s16()));
}
void parse_scalar(LineParser& p, CodeBuffer& c, char prefix)
{
    // The prefix is passed as a one-character string, so only that one letter is accepted, and the
    // message names the matching g or l spelling.
    const VarRef ref =
        expect_reference(p, std::string_view(&prefix, 1),
                         prefix == 'g' ? "a global variable (g.KIND.INDEX)" : "a local variable (l.KIND.INDEX)");
    c.u8(ref.kind);
    c.u16(index16(p, ref.index));
}
void print_gvar(Decoder& d, Words& w) { print_scalar(d, w, 'g'); }
void parse_gvar(LineParser& p, CodeBuffer& c) { parse_scalar(p, c, 'g'); }
void print_lvar(Decoder& d, Words& w) { print_scalar(d, w, 'l'); }
void parse_lvar(LineParser& p, CodeBuffer& c) { parse_scalar(p, c, 'l'); }

void print_expr(Decoder& d, Words& w) { w.add(print_expression(d)); }

void print_jump(Decoder& d, Words& w)
{
    // The u32 is reinterpreted as a signed 32-bit offset from the position after the operand. With
    // the position at 100 after reading, 0xFFFFFFF0 is -16 and the target is 84.
    const uint32_t offset = d.u32();
    w.add(d.jump_target(static_cast<int64_t>(d.position()) + static_cast<int32_t>(offset)));
}
void parse_target(LineParser& p, CodeBuffer& c, FixupKind kind)
{
    // Jumps and addresses share this routine. A Position token gives a numeric target and no
    // label; an identifier gives a label and position 0. Either way the target is recorded as a
    // fixup with the current line, not written as bytes directly here.
    const Token& token = p.peek();
    if (token.type == TokenType::Position) {
        c.fixup(kind, {}, token.position, p.line());
        p.next();
    } else if (token.type == TokenType::Identifier) {
        c.fixup(kind, token.text, 0, p.line());
        p.next();
    } else {
        // The expected-text differs because relative targets name labels while absolute targets
        // name subroutines.
        p.fail_expected(kind == FixupKind::Relative ? "a label or @position" : "a subroutine name or @position");
    }
}
void parse_jump(LineParser& p, CodeBuffer& c) { parse_target(p, c, FixupKind::Relative); }
void print_addr(Decoder& d, Words& w) { w.add(d.naming().address(d.u32())); }
void parse_addr(LineParser& p, CodeBuffer& c) { parse_target(p, c, FixupKind::Absolute); }

// PRINT's end byte: ';' stays on the line (11), nothing ends it (0).
void print_end(Decoder& d, Words& w)
{
    // There are three cases: 11 prints ";", 0 prints nothing, and any other value prints end(N).
    // parse_end maps each back, so "end(0)" and an absent end produce the same byte.
    const uint8_t value = d.u8();
    if (value == 11)
        w.add(";");
    else if (value != 0)
        w.add("end(" + std::to_string(value) + ")");
}
void parse_end(LineParser& p, CodeBuffer& c)
{
    // With neither ";" nor end(N), the byte written is 0.
    if (p.accept(";"))
        c.u8(11);
    else
        c.u8(static_cast<uint8_t>(p.modifier("end", 0, 255).value_or(0)));
}

// ---- subscripts and array references ---------------------------------------

// u8 count n, then n expressions; a count of 0 still reads one.
std::string subscripts_text(Decoder& d)
{
    // The loop runs max(count, 1) times, so a count of 0 still reads one expression. The "count(0)
    // " prefix distinguishes that case from a count of 1 when it is parsed back.
    const uint8_t count = d.u8();
    std::vector<std::string> parts;
    for (unsigned i = 0; i < std::max<unsigned>(count, 1); ++i)
        parts.push_back(print_expression(d));
    // For example, count 2 with expressions x and y prints "(x, y)", and count 0 with x prints
    // "(count(0) x)".
    return std::string("(") + (count == 0 ? "count(0) " : "") + join(parts, ", ") + ")";
}
void print_subscripts(Decoder& d, Words& w) { w.add(subscripts_text(d)); }

void parse_subscripts(LineParser& p, CodeBuffer& c)
{
    // The expressions go into a separate buffer because the count byte must be written before
    // them, and the count is known only after the list has been read.
    p.expect("(");
    const auto count = p.modifier("count", 0, 255);
    CodeBuffer exprs;
    size_t n = 0;
    do {
        parse_expression(p, exprs);
        ++n;
    } while (p.accept(","));
    p.expect(")");
    // With an explicit count the list must hold max(count, 1) expressions. So "(count(0) x)"
    // passes with n = 1 and writes 0, while "(count(3) x, y)" fails. Without count(N), the count
    // written is simply n.
    const size_t expected = count ? std::max<size_t>(static_cast<size_t>(*count), 1) : n;
    // The n > 255 check keeps the count byte from wrapping when no count(N) was given.
    if (n != expected || n > 255)
        p.fail("subscript count " + std::to_string(count.value_or(static_cast<int64_t>(n))) + " does not match " +
               std::to_string(n) + " subscripts");
    // count(N) is written as given, which is how a count of 0 survives the round trip.
    c.u8(static_cast<uint8_t>(count.value_or(static_cast<int64_t>(n))));
    c.append(exprs);
}

// Object and structure elements: u8 count c, then exactly c expressions.
std::string exact_subscripts_text(Decoder& d)
{
    // Unlike subscripts_text, a count of 0 reads no expression and prints "()".
    const uint8_t count = d.u8();
    std::vector<std::string> parts;
    for (unsigned i = 0; i < count; ++i)
        parts.push_back(print_expression(d));
    return "(" + join(parts, ", ") + ")";
}
void parse_exact_subscripts(LineParser& p, CodeBuffer& c)
{
    CodeBuffer exprs;
    // There is no count(N) modifier here because the count is always exactly the number of items;
    // "()" writes a count of 0 and no expressions.
    const size_t n = parse_parenthesised(p, [&] { parse_expression(p, exprs); });
    if (n > 255)
        p.fail("more than 255 subscripts");
    c.u8(static_cast<uint8_t>(n));
    c.append(exprs);
}

// An array element: u8 kind, 16-bit array number, subscripts.
std::string element_text(Decoder& d, bool is_signed)
{
    // is_signed affects only how the array number prints. The two bytes are the same either way,
    // and parse_element_into accepts both spellings through index16.
    const uint8_t kind = d.u8();
    const int64_t number = is_signed ? int64_t{d.s16()} : int64_t{d.u16()};
    return reference_text('a', kind, number) + subscripts_text(d);
}
void parse_element_into(LineParser& p, CodeBuffer& c)
{
    // Writes the kind, the 16-bit number and then the subscripts, in the order element_text reads
    // them.
    const VarRef ref = expect_reference(p, "a", "an array element (a.KIND.NUMBER(SUBSCRIPTS))");
    c.u8(ref.kind);
    c.u16(index16(p, ref.index));
    parse_subscripts(p, c);
}
void print_element(Decoder& d, Words& w) { w.add(element_text(d, true)); }

// ---- structure names ---------------------------------------------------------

// How structures are written: s.INDEX is a structure, sa.NUMBER an element of
// an array of structures (its subscripts follow in parentheses), p.29.SLOT the
// structure passed in an argument slot. A field follows the name as .KIND.FIELD
// (s.3.double.1, sa.2.long.0(5), p.29.0.fixstr.2), with the array field's own
// subscripts after any element subscripts; a structure argument also has
// p.29.SLOT.size and p.29.SLOT.address (.address.SLOT for another slot).
struct StructureName {
    // Which prefix the name had: s (a single structure), sa (an element of a structure array) or
    // p.29 (a structure in an argument slot).
    enum class Base : uint8_t { Single, Element, Argument };
    // What follows the number: nothing, .KIND.FIELD, .size or .address. Size and Address are
    // produced only for the Argument base.
    enum class Part : uint8_t { Whole, Field, Size, Address };
    Base base = Base::Single;
    Part part = Part::Whole;
    // Holds the structure index, the structure array number or the argument slot, depending on
    // base.
    int64_t number = 0;
    uint8_t kind = 0;  // Field: the field kind
    int64_t field = 0; // Field: the field number; Address: the slot that names the structure
};

std::optional<int64_t> signed_part(std::string_view part)
{
    // parse_integer_text receives the digits without the sign, so "-1" gives -1, and text that
    // does not parse gives nullopt.
    const bool negative = part.starts_with('-');
    if (negative)
        part.remove_prefix(1);
    const auto value = parse_integer_text(part);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}

std::optional<StructureName> split_structure_name(std::string_view text)
{
    std::vector<std::string_view> parts;
    // Splitting keeps empty parts, so "s.3." yields "s", "3" and "". That trailing empty part is
    // neither a field pair nor size/address, so such a name is rejected further down.
    for (size_t at = 0;;) {
        const size_t dot = text.find('.', at);
        parts.push_back(text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos)
            break;
        at = dot + 1;
    }
    using Base = StructureName::Base;
    using Part = StructureName::Part;
    StructureName name;
    size_t next = 1;
    // The prefix is matched case-insensitively. p counts only when followed by 29 and at least one
    // more part; next then skips the 29, so the slot becomes the number.
    if (equals_ignoring_case(parts[0], "s")) {
        name.base = Base::Single;
    } else if (equals_ignoring_case(parts[0], "sa")) {
        name.base = Base::Element;
    } else if (equals_ignoring_case(parts[0], "p") && parts.size() > 2 && parse_integer_text(parts[1]) == 29) {
        name.base = Base::Argument;
        next = 2;
    } else {
        return std::nullopt;
    }
    // A missing or non-numeric number part rejects the whole name, so "s" or "sa.x" is not a
    // structure name.
    const auto number = parts.size() > next ? signed_part(parts[next]) : std::nullopt;
    if (!number)
        return std::nullopt;
    name.number = *number;
    // rest holds everything after the number; for "sa.2.long.0" it is "long" and "0".
    const std::span<const std::string_view> rest(parts.begin() + static_cast<std::ptrdiff_t>(next) + 1, parts.end());
    if (rest.empty())
        return name;
    // Exactly two trailing parts name a field: a kind (by name, or as a number up to 255) and a
    // signed field number. So "s.3.double.1" is a Field of kind double, field 1. If either part
    // fails to parse, the argument cases below still get a chance.
    if (rest.size() == 2) {
        auto kind = kind_from_name(rest[0]);
        if (!kind) {
            if (const auto code = parse_integer_text(rest[0]); code && *code <= 255)
                kind = static_cast<uint8_t>(*code);
        }
        if (const auto field = signed_part(rest[1]); kind && field) {
            name.part = Part::Field;
            name.kind = *kind;
            name.field = *field;
            return name;
        }
    }
    // .size and .address exist only for argument structures, so any other leftover after s or sa
    // rejects the name.
    if (name.base != Base::Argument)
        return std::nullopt;
    if (rest.size() == 1 && equals_ignoring_case(rest[0], "size")) {
        name.part = Part::Size;
        return name;
    }
    // "address" alone takes the name's own slot, so "p.29.4.address" stores 4 in field and
    // "p.29.4.address.6" stores 6. structure_parameter_text prints the same default back.
    if (equals_ignoring_case(rest[0], "address") && rest.size() <= 2) {
        const auto slot = rest.size() == 2 ? signed_part(rest[1]) : number;
        if (!slot)
            return std::nullopt;
        name.part = Part::Address;
        name.field = *slot;
        return name;
    }
    return std::nullopt;
}

std::optional<StructureName> peek_structure_name(const LineParser& p)
{
    // Only identifiers are split, and the token is not consumed, so callers can inspect the name
    // before choosing which syntax applies.
    const Token& token = p.peek();
    return token.type == TokenType::Identifier ? split_structure_name(token.text) : std::nullopt;
}

// Reads a structure name of one base; `field` says whether it names a field
// (s.3.long.1) or the whole structure (s.3).
StructureName expect_structure(LineParser& p, StructureName::Base base, bool field, std::string_view what)
{
    // The name must match both the base and the part: s.3 does not satisfy a field request, and
    // s.3.long.1 does not satisfy a whole-structure request.
    const auto name = peek_structure_name(p);
    const auto wanted = field ? StructureName::Part::Field : StructureName::Part::Whole;
    if (!name || name->base != base || name->part != wanted)
        p.fail_expected(what);
    p.next();
    return *name;
}

uint8_t slot_byte(LineParser& p, int64_t slot)
{
    // A slot takes one byte, so unlike index16 there is no signed reading; -1 and 256 both fail.
    if (slot < 0 || slot > 255)
        p.fail("argument slot " + std::to_string(slot) + " does not fit a byte");
    return static_cast<uint8_t>(slot);
}

// The bytes that say what a structure reference names: the argument code of a
// structure, and the forms of a single structure, an array element and an
// argument slot (references, copy sources, StructSize, parameters).
constexpr uint8_t kStructureCode = 29;
// These byte values also serve as form bytes in several operands: 12 for an argument slot, 37 for
// a single structure and 38 for an element of a structure array. The value 29 is the structure
// code in argument and parameter lists.
constexpr uint8_t kSourceArgument = 12;
constexpr uint8_t kSourceSingle = 37;
constexpr uint8_t kSourceElement = 38;
constexpr uint8_t kFixedStringField = 8;
// Value fields are kinds 1 to 8, with 8 the fixed-length string. is_array_field covers 14 to 21,
// which parse_fields writes as a value kind plus 13.
bool is_value_field(uint8_t kind) { return kind >= 1 && kind <= kFixedStringField; }
bool is_array_field(uint8_t kind) { return kind >= 14 && kind <= 21; }

// These spellings are what split_structure_name reads back, for example "s.3", "sa.2" and
// "p.29.0".
std::string single_text(int64_t index) { return "s." + std::to_string(index); }
std::string structure_element_text(int64_t number) { return "sa." + std::to_string(number); }
std::string argument_structure_text(int64_t slot) { return "p.29." + std::to_string(slot); }

// The field part of a reference: u8 kind, 16-bit field number, and for array
// fields the subscripts of the field's array.
struct FieldText {
    // The kind is kept so callers can decide whether an assigned value follows the field.
    uint8_t kind = 0;
    std::string name;       // .KIND.FIELD
    std::string subscripts; // array fields
};

FieldText field_text(Decoder& d, bool signed_field)
{
    // Reads the field kind, then the 16-bit field number, then the subscripts of the field's array
    // for array fields only. signed_field changes only how the number prints.
    FieldText f;
    f.kind = d.u8();
    const int64_t field = signed_field ? int64_t{d.s16()} : int64_t{d.u16()};
    f.name = "." + kind_text(f.kind) + "." + std::to_string(field);
    if (is_array_field(f.kind))
        f.subscripts = subscripts_text(d);
    return f;
}

// Emits the field of a name already read; the array field's subscripts follow
// in the source.
void parse_field(LineParser& p, CodeBuffer& c, const StructureName& name)
{
    // The kind and field number come from the name token already split. An array field's
    // subscripts are the next tokens, after any element subscripts the caller has already parsed.
    c.u8(name.kind);
    c.u16(index16(p, name.field));
    if (is_array_field(name.kind))
        parse_subscripts(p, c);
}

// The value of a field assignment: value and array fields take '= EXPR',
// other kinds nothing.
std::string assigned_value_text(Decoder& d, uint8_t kind)
{
    // Kinds 1 to 8 and 14 to 21 are followed by an expression. For other kinds nothing more is
    // read, so the text ends at the field name.
    return is_value_field(kind) || is_array_field(kind) ? " = " + print_expression(d) : "";
}
void parse_assigned_value(LineParser& p, CodeBuffer& c, uint8_t kind)
{
    if (is_value_field(kind) || is_array_field(kind)) {
        p.expect("=");
        parse_expression(p, c);
    }
}

// ---- dimension lists ---------------------------------------------------------

// Per dimension: expr, marker (9: a second expr follows, the upper bound), then
// a continuation byte (11 ends the list).
std::string dimensions_text(Decoder& d)
{
    // Each dimension is an expression, a marker byte and a continuation byte. For example, bytes
    // e1 0 0 e2 9 e3 11 print as "(e1, e2 to e3)": marker 9 pulls in the upper bound, and 11 ends
    // the list.
    std::vector<std::string> parts;
    uint8_t continuation = 0;
    do {
        // The first dimension has no continuation byte before it. A later continuation of 0 prints
        // nothing; any other value prints as next(N).
        std::string part = continuation ? "next(" + std::to_string(continuation) + ") " : "";
        part += print_expression(d);
        const uint8_t marker = d.u8();
        if (marker == 9)
            part += " to " + print_expression(d);
        else if (marker != 0)
            part += " marker(" + std::to_string(marker) + ")";
        parts.push_back(part);
        continuation = d.u8();
    } while (continuation != 11);
    return "(" + join(parts, ", ") + ")";
}

void parse_dimensions(LineParser& p, CodeBuffer& c)
{
    // The bytes follow the order dimensions_text reads. "to" writes 9 and the upper bound;
    // otherwise a marker is written that may not be 9, because 9 would make the reader expect an
    // upper bound.
    p.expect("(");
    while (true) {
        parse_expression(p, c);
        if (p.accept("to")) {
            c.u8(9);
            parse_expression(p, c);
        } else {
            c.u8(parse_marker(p, {9}));
        }
        if (!p.accept(","))
            break;
        // Between dimensions a continuation byte is written, 0 unless next(N) is given. next(11)
        // is refused because the reader would stop the list there.
        const size_t at = p.mark();
        const auto continuation = p.modifier("next", 0, 255);
        if (continuation == 11) {
            p.reset(at);
            p.fail_expected("a continuation byte other than 11");
        }
        c.u8(static_cast<uint8_t>(continuation.value_or(0)));
    }
    p.expect(")");
    // The final 11 ends the list, so a one-dimension list is its expression, its marker and 11.
    c.u8(11);
}

std::string scope_text(uint8_t scope)
{
    // Scope 0 prints nothing, 1 prints "static" and anything else prints scope(N); parse_scope
    // reverses this mapping with 0 as the default.
    if (scope == 0)
        return "";
    return scope == 1 ? "static" : "scope(" + std::to_string(scope) + ")";
}

uint8_t parse_scope(LineParser& p)
{
    if (p.accept("static"))
        return 1;
    return static_cast<uint8_t>(p.modifier("scope", 0, 255).value_or(0));
}

// DIM: u8 scope, u8 form; form 1: kind, s16 index (+ length expr for fixstr);
// form 3: dimensions, kind, u16 array number (+ length expr for fixstr).
void print_dim(Decoder& d, Words& w)
{
    const uint8_t scope = d.u8();
    // The form byte decides everything after it: form 1 is a scalar, form 3 an array, and any
    // other form prints alone and reads nothing more.
    const uint8_t form = d.u8();
    w.add(scope_text(scope));
    if (form == 1) {
        const uint8_t kind = d.u8();
        const int16_t index = d.s16();
        // The bytes do not record local versus global. A scope of 0 inside a subroutine prints an
        // l reference; every other case prints a g reference.
        w.add(reference_text(d.in_sub && scope == 0 ? 'l' : 'g', kind, index));
        // Kind 8 carries a length expression after the reference, written as "* LENGTH".
        if (kind == 8) {
            w.add("*");
            w.add(print_expression(d));
        }
    } else if (form == 3) {
        // The dimensions are read before the kind and array number because they come first in the
        // bytes, even though the text shows them last.
        const std::string dims = dimensions_text(d);
        const uint8_t kind = d.u8();
        w.add("array " + kind_text(kind) + " " + std::to_string(d.u16()) + " " + dims);
        if (kind == 8) {
            w.add("*");
            w.add(print_expression(d));
        }
    } else {
        w.add("form(" + std::to_string(form) + ")");
    }
}

void parse_dim(LineParser& p, CodeBuffer& c)
{
    // The scope byte is written first; what follows depends on which of three spellings comes
    // next: 'array', form(N) or a variable reference.
    c.u8(parse_scope(p));
    uint8_t kind = 0;
    if (p.accept("array")) {
        kind = parse_kind(p);
        // The kind and number are parsed from the text before the dimensions but written after
        // them, matching the byte order print_dim reads.
        const uint16_t number = index16(p, p.integer(-32768, 65535, "an array number"));
        c.u8(3);
        parse_dimensions(p, c);
        c.u8(kind);
        c.u16(number);
    } else if (const auto form = p.modifier("form", 0, 255)) {
        // Forms 1 and 3 have their own spellings, and the printer would show them that way. Any
        // other form writes only the byte and ends, with no kind and no length expression.
        if (*form == 1 || *form == 3)
            p.fail("form(" + std::to_string(*form) + ") is written as a variable or 'array'");
        c.u8(static_cast<uint8_t>(*form));
        return;
    } else {
        // Both g and l references write form 1; which prefix prints back is decided by the printer
        // from its context.
        const VarRef ref = expect_reference(p, "gl", "a variable, 'array' or form(N)");
        kind = ref.kind;
        c.u8(1);
        c.u8(kind);
        c.u16(index16(p, ref.index));
    }
    // Kind 8 requires a length expression in both the variable spelling and the array spelling.
    if (kind == 8) {
        p.expect("*");
        parse_expression(p, c);
    }
}

// REDIM: dimensions, u8 mode (11: no preservation), u8 kind, u16 array number
// (+ length expr for fixstr).
void print_redim(Decoder& d, Words& w)
{
    // The dimensions come first in the stream, followed by the mode, kind and number.
    const std::string dims = dimensions_text(d);
    const uint8_t mode = d.u8();
    const uint8_t kind = d.u8();
    const uint16_t number = d.u16();
    // Mode 0 prints "preserve", 11 prints nothing and any other mode prints mode(N); parse_redim
    // defaults to 11 when neither is written.
    if (mode == 0)
        w.add("preserve");
    else if (mode != 11)
        w.add("mode(" + std::to_string(mode) + ")");
    w.add(kind_text(kind) + " " + std::to_string(number) + " " + dims);
    if (kind == 8) {
        w.add("*");
        w.add(print_expression(d));
    }
}

void parse_redim(LineParser& p, CodeBuffer& c)
{
    uint8_t mode = 11;
    if (p.accept("preserve"))
        mode = 0;
    else if (auto written = p.modifier("mode", 0, 255))
        mode = static_cast<uint8_t>(*written);
    const uint8_t kind = parse_kind(p);
    // As in parse_dim, the dimensions are written before the mode, kind and number even though the
    // source names those first.
    const uint16_t number = index16(p, p.integer(-32768, 65535, "an array number"));
    parse_dimensions(p, c);
    c.u8(mode);
    c.u8(kind);
    c.u16(number);
    if (kind == 8) {
        p.expect("*");
        parse_expression(p, c);
    }
}

// ---- control flow ------------------------------------------------------------

// FOR: u8 scope (1 global), u8 kind, u16 index, start, limit, step.
void print_for(Decoder& d, Words& w)
{
    // Scope 0 gives an l reference and any other scope a g reference. Only scopes above 1 print
    // scope(N), since 1 is implied by the g prefix.
    const uint8_t scope = d.u8();
    const uint8_t kind = d.u8();
    const uint16_t index = d.u16();
    if (scope > 1)
        w.add("scope(" + std::to_string(scope) + ")");
    w.add(reference_text(scope == 0 ? 'l' : 'g', kind, index));
    w.add("=");
    w.add(print_expression(d));
    w.add("to");
    w.add(print_expression(d));
    w.add("step");
    w.add(print_expression(d));
}

void parse_for(LineParser& p, CodeBuffer& c)
{
    // scope(N) is read first because it is written in front of the loop variable.
    const auto scope = p.modifier("scope", 0, 255);
    const VarRef ref = expect_reference(p, "gl", "a loop variable (g.KIND.INDEX or l.KIND.INDEX)");
    // Without scope(N) the prefix decides: g writes 1 and l writes 0, the values print_for maps
    // back to those prefixes.
    c.u8(static_cast<uint8_t>(scope.value_or(ref.prefix == 'g' ? 1 : 0)));
    c.u8(ref.kind);
    c.u16(index16(p, ref.index));
    p.expect("=");
    parse_expression(p, c);
    p.expect("to");
    parse_expression(p, c);
    // When "step" is omitted, a fixed four-byte expression is appended so the stream always holds
    // a step expression. print_for always prints one after "step".
    if (p.accept("step")) {
        parse_expression(p, c);
    } else {
        const uint8_t one[] = {2, 1, 1, 11};
        c.bytes.insert(c.bytes.end(), one, one + 4);
    }
}

// CASE items: u8 count of expressions, then items: form 2 a value, form 19 a
// condition, any other form a range (lower, a byte, upper).
void print_caseitems(Decoder& d, Words& w)
{
    // count is the number of expressions, not items. A value or condition uses one, a range uses
    // two, and counter advances once per expression until it passes count.
    const unsigned count = d.u8();
    std::vector<std::string> items;
    unsigned counter = 1;
    unsigned written = 0;
    while (counter <= count) {
        const uint8_t form = d.u8();
        std::string first = print_expression(d);
        ++counter;
        // Form 2 prints the bare value and form 19 prints "when" plus the expression. Any other
        // form reads a separator byte and a second expression as a range, and only form 9 is left
        // unprinted.
        if (form == 2) {
            items.push_back(first);
            written += 1;
        } else if (form == 19) {
            items.push_back("when " + first);
            written += 1;
        } else {
            const uint8_t separator = d.u8();
            std::string item = form == 9 ? "" : "form(" + std::to_string(form) + ") ";
            item += first + " to " + marker_text(separator) + print_expression(d);
            ++counter;
            items.push_back(item);
            written += 2;
        }
    }
    // count(N) is printed only when the items read do not add up to count. For example, count 3
    // with [2 e1][9 e2 0 e3] reads three expressions and prints "e1, e2 to e3" with no count.
    std::string text = written != count ? "count(" + std::to_string(count) + ")" : "";
    if (!items.empty())
        text += (text.empty() ? "" : " ") + join(items, ", ");
    w.add(text);
}

// The items end where the line ends in ", LABEL" (the row's jump).
bool at_jump_tail(const LineParser& p)
{
    // Looks three tokens ahead, so the item list stops before a trailing ", LABEL" or ",
    // @position" at the end of the line, leaving that target to the next layout item.
    return p.is(",") && (p.peek(1).type == TokenType::Identifier || p.peek(1).type == TokenType::Position) &&
           p.peek(2).type == TokenType::End;
}

void parse_caseitems(LineParser& p, CodeBuffer& c)
{
    // Items go into their own buffer because the count byte is written first and is known only
    // after the whole list has been read.
    const auto count = p.modifier("count", 0, 255);
    CodeBuffer items;
    int64_t expressions = 0;
    if (!at_jump_tail(p) && !p.at_end()) {
        do {
            // "when EXPR" writes form 19 and one expression.
            if (p.accept("when")) {
                items.u8(19);
                parse_expression(p, items);
                ++expressions;
                continue;
            }
            const size_t at = p.mark();
            const auto form = p.modifier("form", 0, 255);
            // The first expression goes into its own buffer because the form byte that precedes it
            // in the stream depends on whether "to" follows.
            CodeBuffer first;
            parse_expression(p, first);
            // A range writes the form (default 9), the first expression, a marker (default 0) and
            // the upper bound, and counts two expressions. Forms 2 and 19 are refused here because
            // the printer reads them as single items.
            if (p.accept("to")) {
                if (form == 2 || form == 19) {
                    p.reset(at);
                    p.fail_expected("a range form other than 2 and 19");
                }
                items.u8(static_cast<uint8_t>(form.value_or(9)));
                items.append(first);
                items.u8(parse_marker(p, {}));
                parse_expression(p, items);
                expressions += 2;
            } else {
                // A single item defaults to form 2. An explicit form other than 2 or 19 would be
                // read back as a range, so it is refused unless "to" follows.
                if (form && *form != 2 && *form != 19) {
                    p.reset(at);
                    p.fail_expected("'to' after a range form");
                }
                items.u8(static_cast<uint8_t>(form.value_or(2)));
                items.append(first);
                ++expressions;
            }
        } while (!at_jump_tail(p) && p.accept(","));
    }
    // Only a computed count is checked against 255. An explicit count(N) is written as given even
    // if it disagrees with the items, mirroring the count(N) the printer shows.
    if (!count && expressions > 255)
        p.fail("more than 255 expressions in one CASE");
    c.u8(static_cast<uint8_t>(count.value_or(expressions)));
    c.append(items);
}

// ---- console statements ------------------------------------------------------

// COLOR: marker (11: no foreground), expr; then marker (11: no background), expr.
void print_color(Decoder& d, Words& w)
{
    // A first byte of 11 means no foreground. The background expression then follows directly,
    // with no marker of its own, and prints as ", EXPR".
    const uint8_t first = d.u8();
    if (first == 11) {
        w.add(", " + print_expression(d));
        return;
    }
    std::string text = marker_text(first) + print_expression(d);
    // Otherwise the foreground is a marker and an expression, followed either by 11 for no
    // background or by the background's marker and expression.
    const uint8_t second = d.u8();
    if (second != 11)
        text += ", " + marker_text(second) + print_expression(d);
    w.add(text);
}

void parse_color(LineParser& p, CodeBuffer& c)
{
    // A leading comma selects the no-foreground form: byte 11 and then the background expression,
    // with no second marker.
    if (p.accept(",")) {
        c.u8(11);
        parse_expression(p, c);
        return;
    }
    // Both markers refuse 11, because 11 in either position means "absent".
    c.u8(parse_marker(p, {11}));
    parse_expression(p, c);
    if (p.accept(",")) {
        c.u8(parse_marker(p, {11}));
        parse_expression(p, c);
    } else {
        c.u8(11);
    }
}

// LOCATE: row, column and cursor shape, each present or not, with marker bytes.
void print_locate(Decoder& d, Words& w)
{
    // m1 of 11 means no row. If m2 is also 11 there is no column either, and the shape expression
    // follows with no marker, printing as ", , SHAPE".
    const uint8_t m1 = d.u8();
    std::string text;
    if (m1 == 11) {
        const uint8_t m2 = d.u8();
        if (m2 == 11) {
            text = ", , " + print_expression(d);
        } else {
            text = ", " + marker_text(m2) + print_expression(d);
            const uint8_t m3 = d.u8();
            if (m3 != 11)
                text += ", " + marker_text(m3) + print_expression(d);
        }
    } else {
        // With a row present, m2 of 2 means the column is skipped and the shape follows with no
        // marker, and 11 means the row stands alone. Any other value is the column's marker, after
        // which m3 is either 11 or the shape's marker.
        text = marker_text(m1) + print_expression(d);
        const uint8_t m2 = d.u8();
        if (m2 == 2) {
            text += ", , " + print_expression(d);
        } else if (m2 != 11) {
            text += ", " + marker_text(m2) + print_expression(d);
            const uint8_t m3 = d.u8();
            if (m3 != 11)
                text += ", " + marker_text(m3) + print_expression(d);
        }
    }
    w.add(text);
}

void parse_locate(LineParser& p, CodeBuffer& c)
{
    // Writes a column marker and expression, then either 11 or the shape's marker and expression.
    // excluded lists the marker values the reader would interpret as something else.
    auto column_and_shape = [&](std::initializer_list<uint8_t> excluded) {
        c.u8(parse_marker(p, excluded));
        parse_expression(p, c);
        if (p.accept(",")) {
            c.u8(parse_marker(p, {11}));
            parse_expression(p, c);
        } else {
            c.u8(11);
        }
    };
    // A leading comma means no row; a second comma means no column as well, leaving only the
    // shape.
    if (p.accept(",")) {
        c.u8(11);
        if (p.accept(",")) {
            c.u8(11);
            parse_expression(p, c);
        } else {
            column_and_shape({11});
        }
        return;
    }
    c.u8(parse_marker(p, {11}));
    parse_expression(p, c);
    // With a row, "1, , 3" writes marker 0, the expression 1, byte 2 and the expression 3. Here
    // the column marker refuses 2 as well as 11, because 2 in that position means the column is
    // skipped.
    if (!p.accept(",")) {
        c.u8(11);
    } else if (p.accept(",")) {
        c.u8(2);
        parse_expression(p, c);
    } else {
        column_and_shape({11, 2});
    }
}

// RANDOMIZE: 11 alone, or a marker and the seed.
void print_randomize(Decoder& d, Words& w)
{
    // 11 alone means no seed and prints nothing.
    const uint8_t marker = d.u8();
    if (marker != 11)
        w.add(marker_text(marker) + print_expression(d));
}
void parse_randomize(LineParser& p, CodeBuffer& c)
{
    // An empty rest of line writes 11; otherwise a marker other than 11 is written, followed by
    // the seed.
    if (p.at_end()) {
        c.u8(11);
        return;
    }
    c.u8(parse_marker(p, {11}));
    parse_expression(p, c);
}

// ---- calls -------------------------------------------------------------------

// One argument: u8 kind code; by value (below 13, not 9) an expression; by
// reference an s16 index, then a form byte (variants and objects) with element
// subscripts for forms 29, 3 and 38, or for index -1 the slot passed on.
std::string argument_text(Decoder& d)
{
    // Codes below 13, other than 9, pass a value: the kind and an expression. Every other code
    // passes a reference and reads an s16 index next.
    const uint8_t code = d.u8();
    if (code < 13 && code != 9)
        return kind_text(code) + " " + print_expression(d);
    const int16_t index = d.s16();
    // Index -1 means a parameter passed on; its number is in the next byte, and nothing else is
    // read.
    if (index == -1)
        return "ref " + kind_text(code) + " param " + std::to_string(d.u8());
    std::string text = "ref " + kind_text(code) + " " + std::to_string(index);
    // Only variants (9) and codes from 29 up carry a form byte. Structure code 29 with form 37
    // prints as "ref s.N", and with form 38 as "ref sa.N(SUBS)".
    if (code == 9 || code >= 29) {
        const uint8_t form = d.u8();
        if (code == kStructureCode && form == kSourceSingle)
            return "ref " + single_text(index);
        if (code == kStructureCode && form == kSourceElement)
            return "ref " + structure_element_text(index) + exact_subscripts_text(d);
        text += " form(" + std::to_string(form) + ")";
        // For other codes, forms 29, 3 and 38 add element subscripts after the form(N) text.
        if (form == 29 || form == 3 || form == 38)
            text += " " + exact_subscripts_text(d);
    }
    return text;
}

void parse_argument(LineParser& p, CodeBuffer& c)
{
    if (p.accept("ref")) {
        // The structure spellings write code 29 and the 16-bit index, then 37 for s.N, or 38 and
        // the element subscripts for sa.N.
        if (const auto name = peek_structure_name(p)) {
            // ref s.INDEX and ref sa.NUMBER(SUBSCRIPTS): code 29, forms 37 and 38.
            if (name->base == StructureName::Base::Argument || name->part != StructureName::Part::Whole)
                p.fail_expected("a structure (s.INDEX) or element (sa.NUMBER(SUBSCRIPTS))");
            p.next();
            const uint16_t index = index16(p, name->number);
            // 0xFFFF would print back as a passed-on parameter, because argument_text reads index
            // -1 that way, so both -1 and 65535 are refused here.
            if (index == 0xFFFF)
                p.fail("index -1 passes a parameter on: write 'ref 29 param N'");
            c.u8(kStructureCode);
            c.u16(index);
            if (name->base == StructureName::Base::Single) {
                c.u8(kSourceSingle);
            } else {
                c.u8(kSourceElement);
                parse_exact_subscripts(p, c);
            }
            return;
        }
        const size_t at = p.mark();
        const uint8_t code = parse_kind(p);
        // Reference kinds are 9 and 13 upward. A value kind after "ref" is refused and reported
        // from where the kind began.
        if (code < 13 && code != 9) {
            p.reset(at);
            p.fail_expected("a reference kind (variant, or 13 and above)");
        }
        c.u8(code);
        // "ref KIND param N" writes index 0xFFFF and the parameter number, which is the layout
        // argument_text reads for index -1.
        if (p.accept("param")) {
            c.u16(0xFFFF);
            c.u8(static_cast<uint8_t>(p.integer(0, 255, "a parameter number")));
            return;
        }
        const int64_t index = p.integer(-32768, 65535, "an index or 'param'");
        // Index -1 is refused in this spelling because those bytes read back as "param"; the
        // parameter must be written as 'param N' instead.
        if (index == -1)
            p.fail("index -1 passes a parameter on: write 'param N'");
        c.u16(static_cast<uint16_t>(index));
        // Variants and codes from 29 up require form(N), since the reader always consumes a form
        // byte there. Forms 29, 3 and 38 then need element subscripts.
        if (code == 9 || code >= 29) {
            const auto form = p.modifier("form", 0, 255);
            if (!form)
                p.fail_expected("form(N) for a variant or object reference");
            c.u8(static_cast<uint8_t>(*form));
            if (*form == 29 || *form == 3 || *form == 38)
                parse_exact_subscripts(p, c);
        }
        return;
    }
    const size_t at = p.mark();
    const uint8_t code = parse_kind(p);
    // Without "ref" the kind must be a value kind: below 13 and not 9.
    if (code >= 13 || code == 9) {
        p.reset(at);
        p.fail_expected("a value kind (or 'ref' for a reference)");
    }
    c.u8(code);
    parse_expression(p, c);
}

std::string arguments_text(Decoder& d, unsigned count)
{
    std::vector<std::string> parts;
    // The caller supplies the count, which sits elsewhere in the stream.
    for (unsigned i = 0; i < count; ++i)
        parts.push_back(argument_text(d));
    return "(" + join(parts, ", ") + ")";
}

// Returns the number of arguments.
size_t parse_arguments(LineParser& p, CodeBuffer& c)
{
    // The argument bytes go into c, but the count is returned so the caller can write the count
    // byte ahead of them.
    const size_t count = parse_parenthesised(p, [&] { parse_argument(p, c); });
    if (count > 255)
        p.fail("more than 255 arguments");
    return count;
}

// Variable argument items: a marker byte (not 11) and an expression each, then 11.
std::string items_text(Decoder& d)
{
    std::vector<std::string> parts;
    // Each item is a marker other than 11 followed by an expression, and the first 11 ends the
    // list. An empty list prints nothing at all rather than "()".
    for (uint8_t marker = d.u8(); marker != 11; marker = d.u8())
        parts.push_back(marker_text(marker) + print_expression(d));
    return parts.empty() ? "" : "(" + join(parts, ", ") + ")";
}
void parse_marked_expression(LineParser& parser, CodeBuffer& c)
{
    // Shared by items, fill and list: 11 is refused as a marker because it ends those lists.
    c.u8(parse_marker(parser, {11}));
    parse_expression(parser, c);
}

void print_items(Decoder& d, Words& w) { w.add(items_text(d)); }
void parse_items(LineParser& p, CodeBuffer& c)
{
    // A missing parenthesised list and "()" both write only the closing 11, matching what
    // items_text prints for an empty list.
    if (p.accept("(") && !p.accept(")")) {
        do {
            parse_marked_expression(p, c);
        } while (p.accept(","));
        p.expect(")");
    }
    c.u8(11);
}

// call and callat: u8 count, the target (a u32 address, or an address
// expression), the arguments.
enum class CallTarget { Address, Expression };

void print_call_to(Decoder& d, Words& w, CallTarget target)
{
    // The count byte comes before the target in the stream, while the arguments come after it. A
    // count of 0 prints no argument list.
    const uint8_t count = d.u8();
    w.add(target == CallTarget::Address ? d.naming().address(d.u32()) : print_expression(d));
    if (count)
        w.add(arguments_text(d, count));
}
void parse_call_to(LineParser& p, CodeBuffer& c, CallTarget target)
{
    // The target and arguments are parsed into separate buffers because the count byte must come
    // first. If the line ends right after the target, there are no arguments.
    CodeBuffer entry;
    if (target == CallTarget::Address)
        parse_addr(p, entry);
    else
        parse_expression(p, entry);
    CodeBuffer args;
    const size_t count = p.at_end() ? 0 : parse_arguments(p, args);
    c.u8(static_cast<uint8_t>(count));
    c.append(entry);
    c.append(args);
}

void print_call(Decoder& d, Words& w) { print_call_to(d, w, CallTarget::Address); }
void parse_call(LineParser& p, CodeBuffer& c) { parse_call_to(p, c, CallTarget::Address); }
void print_callat(Decoder& d, Words& w) { print_call_to(d, w, CallTarget::Expression); }
void parse_callat(LineParser& p, CodeBuffer& c) { parse_call_to(p, c, CallTarget::Expression); }

// The user-function call operands: u8 result type (other than 0 and 2 to 9
// the operand ends there), u8 argument count, the entry (an address, or an
// expression for the indirect call), the arguments.
bool acts_on_result(uint8_t result_type) { return result_type == 0 || (result_type >= 2 && result_type <= 9); }

void print_function_call(Decoder& d, Words& w, bool indirect)
{
    // The result type always prints; for types other than 0 and 2 to 9, the operand ends right
    // after it.
    const uint8_t result_type = d.u8();
    w.add(std::to_string(result_type));
    if (!acts_on_result(result_type))
        return;
    const uint8_t count = d.u8();
    // As in call, the count comes before the target in the stream and the arguments come after it.
    w.add(indirect ? print_expression(d) : d.naming().address(d.u32()));
    if (count)
        w.add(arguments_text(d, count));
}
void parse_function_call(LineParser& p, CodeBuffer& c, bool indirect)
{
    // Mirrors print_function_call. An acting result type is followed by a target, then an argument
    // list. The count byte is written before the buffered target and arguments.
    const uint8_t result_type = static_cast<uint8_t>(p.integer(0, 255, "a result type"));
    c.u8(result_type);
    if (!acts_on_result(result_type))
        return;
    CodeBuffer target;
    if (indirect)
        parse_expression(p, target);
    else
        parse_addr(p, target);
    CodeBuffer args;
    // The argument list is skipped when the next token is ")", unlike parse_call_to, which skips
    // it at the end of the line.
    const size_t count = p.is(")") ? 0 : parse_arguments(p, args);
    c.u8(static_cast<uint8_t>(count));
    c.append(target);
    c.append(args);
}
void print_usercall(Decoder& d, Words& w) { print_function_call(d, w, false); }
void parse_usercall(LineParser& p, CodeBuffer& c) { parse_function_call(p, c, false); }
void print_usercallat(Decoder& d, Words& w) { print_function_call(d, w, true); }
void parse_usercallat(LineParser& p, CodeBuffer& c) { parse_function_call(p, c, true); }

// Variable-argument calls: u8 (unused, written flag(N)), target, items.
std::string flag_text(uint8_t flag) { return flag ? "flag(" + std::to_string(flag) + ")" : ""; }
// The byte defaults to 0, and flag_text prints nothing for 0, so an unwritten flag round-trips.
uint8_t parse_flag(LineParser& p) { return static_cast<uint8_t>(p.modifier("flag", 0, 255).value_or(0)); }

void print_varargs(Decoder& d, Words& w)
{
    // Reads the flag, a u32 address and the marked items, in stream order.
    w.add(flag_text(d.u8()));
    w.add(d.naming().address(d.u32()));
    w.add(items_text(d));
}
void parse_varargs(LineParser& p, CodeBuffer& c)
{
    c.u8(parse_flag(p));
    // Address targets go through the same fixup path as call and addr.
    parse_addr(p, c);
    parse_items(p, c);
}
void print_varargsat(Decoder& d, Words& w)
{
    w.add(flag_text(d.u8()));
    w.add(print_expression(d));
    w.add(items_text(d));
}
void parse_varargsat(LineParser& p, CodeBuffer& c)
{
    c.u8(parse_flag(p));
    parse_expression(p, c);
    parse_items(p, c);
}

// ---- library calls -----------------------------------------------------------

// The library calls: two names (u16 length and bytes each), the argument count
// byte, for the function forms the result type, then typed arguments. A count
// of 201 to 255 (a long list of 255 - count arguments) is written `longlist`
// before the arguments; any other count is the number of arguments written.
// An argument is `KIND EXPR` for type codes below 30, and for object codes
// `KIND INDEX` or `KIND param P` (index -1 and the parameter passing it on).
constexpr uint8_t kFirstObjectArgument = 30;

std::string library_name_text(Decoder& d)
{
    // A u16 byte length, then that many bytes, printed as a quoted string.
    const uint16_t length = d.u16();
    return quote_string(d.bytes(length));
}

void parse_library_name(LineParser& p, CodeBuffer& c)
{
    // The name must be a string token. Its length is written as a u16 followed by each byte, so
    // names longer than 65535 bytes are refused.
    const Token& token = p.peek();
    if (token.type != TokenType::String)
        p.fail_expected("a quoted library or function name");
    if (token.text.size() > 65535)
        p.fail("a name longer than 65535 bytes");
    c.u16(static_cast<uint16_t>(token.text.size()));
    for (char ch : token.text)
        c.u8(static_cast<uint8_t>(ch));
    // The token is consumed only after its bytes have been written.
    p.next();
}

std::string library_argument_text(Decoder& d)
{
    // Codes below 30 are values: the kind and an expression. Object codes read an s16 index, where
    // -1 means a parameter passed on and a slot byte follows.
    const uint8_t code = d.u8();
    if (code < kFirstObjectArgument)
        return kind_text(code) + " " + print_expression(d);
    const int16_t index = d.s16();
    if (index == -1)
        return kind_text(code) + " param " + std::to_string(d.u8());
    return kind_text(code) + " " + std::to_string(index);
}

void parse_library_argument(LineParser& p, CodeBuffer& c)
{
    const uint8_t code = parse_kind(p);
    c.u8(code);
    if (code < kFirstObjectArgument) {
        parse_expression(p, c);
        return;
    }
    if (p.accept("param")) {
        c.u16(0xFFFF);
        c.u8(static_cast<uint8_t>(p.integer(0, 255, "a parameter number")));
        return;
    }
    // Both -1 and 65535 are refused because both write 0xFFFF, which the printer reads as a
    // passed-on parameter; that case must be written 'param N'.
    const int64_t index = p.integer(-32768, 65535, "an object index or 'param'");
    if (index == -1 || index == 0xFFFF)
        p.fail("index -1 passes a parameter on: write 'param N'");
    c.u16(static_cast<uint16_t>(index));
}

// The names, the count byte and (for the function forms) the result type are
// in the stream before the arguments; `result` prints and parses that byte.
enum class LibraryResult { None, Present };

void print_library_call(Decoder& d, Words& w, LibraryResult result)
{
    // The stream holds both names, then the count byte, then the result kind. The text puts the
    // result kind first, so the names are read into locals before anything is added.
    const std::string library = library_name_text(d);
    const std::string function = library_name_text(d);
    const uint8_t count_byte = d.u8();
    if (result == LibraryResult::Present)
        w.add(kind_text(d.u8()));
    w.add(library);
    w.add(function);
    // Count bytes above 200 encode 255 minus the count: 250 gives 5 arguments with "longlist", and
    // 255 gives "longlist" with no arguments.
    const unsigned count = count_byte <= 200 ? count_byte : 255u - count_byte;
    if (count_byte > 200)
        w.add("longlist");
    // No argument list is printed for a count of 0.
    if (count == 0)
        return;
    std::vector<std::string> parts;
    for (unsigned i = 0; i < count; ++i)
        parts.push_back(library_argument_text(d));
    w.add("(" + join(parts, ", ") + ")");
}

void parse_library_call(LineParser& p, CodeBuffer& c, LibraryResult result)
{
    // The result kind comes first in the text but goes after the names and count byte in the
    // stream, so it is held in a local until then.
    uint8_t result_type = 0;
    if (result == LibraryResult::Present)
        result_type = parse_kind(p);
    parse_library_name(p, c);
    parse_library_name(p, c);
    // "longlist" is written after the two names and before the argument list.
    const bool long_list = p.accept("longlist");
    CodeBuffer arguments;
    size_t count = 0;
    // Without "(" the call has no arguments and count stays 0.
    if (p.is("("))
        count = parse_parenthesised(p, [&] { parse_library_argument(p, arguments); });
    // A long list encodes 255 minus the count, and the limit of 54 keeps that byte at 201 or
    // above, clear of the plain counts 0 to 200. For example, "longlist" with 3 arguments writes
    // 252.
    if (long_list && count > 54)
        p.fail("a long list counted from 255 holds at most 54 arguments");
    if (!long_list && count > 200)
        p.fail("more than 200 arguments");
    // The arguments were parsed into their own buffer so the count byte and result kind can be
    // written ahead of them.
    c.u8(static_cast<uint8_t>(long_list ? 255 - count : count));
    if (result == LibraryResult::Present)
        c.u8(result_type);
    c.append(arguments);
}

void print_library(Decoder& d, Words& w) { print_library_call(d, w, LibraryResult::None); }
void parse_library(LineParser& p, CodeBuffer& c) { parse_library_call(p, c, LibraryResult::None); }
void print_libraryfunction(Decoder& d, Words& w) { print_library_call(d, w, LibraryResult::Present); }
void parse_libraryfunction(LineParser& p, CodeBuffer& c) { parse_library_call(p, c, LibraryResult::Present); }

// The expression form starts with the push kind; kinds 1 and above 7 end the
// operand there.
bool pushes_library_result(uint8_t kind) { return kind != 1 && kind <= 7; }

void print_dllcall(Decoder& d, Words& w)
{
    // The push kind always prints. A library call with a result kind follows only when
    // pushes_library_result accepts the kind, so kind 1, or any kind above 7, ends the operand.
    const uint8_t push_kind = d.u8();
    w.add(kind_text(push_kind));
    if (pushes_library_result(push_kind))
        print_library_call(d, w, LibraryResult::Present);
}
void parse_dllcall(LineParser& p, CodeBuffer& c)
{
    const uint8_t push_kind = parse_kind(p);
    c.u8(push_kind);
    if (pushes_library_result(push_kind))
        parse_library_call(p, c, LibraryResult::Present);
}

// ---- arrays ------------------------------------------------------------------

// Array initialiser: u8 kind, u16 array number, then for kinds below 8 items
// (a marker and an expression each) until 11.
void print_fill(Decoder& d, Words& w)
{
    // Kinds 8 and above end the operand after the array number; smaller kinds take "=" and marked
    // items until 11.
    const uint8_t kind = d.u8();
    w.add(kind_text(kind) + " " + std::to_string(d.u16()));
    if (kind >= 8)
        return;
    w.add("=");
    std::vector<std::string> parts;
    for (uint8_t marker = d.u8(); marker != 11; marker = d.u8())
        parts.push_back(marker_text(marker) + print_expression(d));
    // An empty list prints "=" alone, which parse_fill turns back into a lone 11.
    w.add(join(parts, ", "));
}
void parse_fill(LineParser& p, CodeBuffer& c)
{
    // The array number accepts both signed and unsigned spellings through index16.
    const uint8_t kind = parse_kind(p);
    c.u8(kind);
    c.u16(index16(p, p.integer(-32768, 65535, "an array number")));
    if (kind >= 8)
        return;
    p.expect("=");
    // An empty list after "=" writes only the closing 11.
    if (!p.at_end()) {
        do {
            parse_marked_expression(p, c);
        } while (p.accept(","));
    }
    c.u8(11);
}

// Sort: first element, last element (each u8 kind, u16 array, subscripts), order.
void print_sort(Decoder& d, Words& w)
{
    // Both elements print their array numbers unsigned, unlike the element item; the third operand
    // is the order expression.
    w.add(element_text(d, false));
    w.add(",");
    w.add(element_text(d, false));
    w.add(",");
    w.add(print_expression(d));
}
void parse_sort(LineParser& p, CodeBuffer& c)
{
    // Each element is written as kind, 16-bit number and subscripts, the layout element_text
    // reads.
    parse_element_into(p, c);
    p.expect(",");
    parse_element_into(p, c);
    p.expect(",");
    parse_expression(p, c);
}

// ---- structures --------------------------------------------------------------

// A first byte other than the usual ones, written code(N).
uint8_t parse_code(LineParser& p, std::initializer_list<uint8_t> excluded, std::string_view what)
{
    // code(N) is the only way to write a first byte that has no syntax of its own. Excluded bytes,
    // such as 0 for declare or 63 for a field, are refused because they have their own spelling.
    const size_t at = p.mark();
    const auto code = p.modifier("code", 0, 255);
    if (!code)
        p.fail_expected(what);
    for (uint8_t bad : excluded) {
        if (*code == bad) {
            p.reset(at);
            p.fail_expected("a code other than " + std::to_string(bad) + " here");
        }
    }
    return static_cast<uint8_t>(*code);
}

// Field list of a declaration, until 11: value kinds by name, fixstr * LENGTH;
// in arrays of structures, array fields written array KIND NUMBER (DIMS); any
// other kind byte alone.
std::string fields_text(Decoder& d, bool in_array)
{
    std::vector<std::string> parts;
    // The list ends at kind 11. Kind 8 reads a length expression, array-field kinds in structure
    // arrays read dimensions and a u16 number, and every other kind is a single byte.
    for (uint8_t kind = d.u8(); kind != 11; kind = d.u8()) {
        if (kind == kFixedStringField) {
            parts.push_back("fixstr * " + print_expression(d));
        } else if (in_array && is_array_field(kind)) {
            const std::string dims = dimensions_text(d);
            // The array field's kind byte is the value kind plus 13, so 15 prints with the name of
            // kind 2. Its dimensions come before the number in the stream but after it in the
            // text.
            parts.push_back("array " + kind_text(static_cast<uint8_t>(kind - 13)) + " " + std::to_string(d.u16()) +
                            " " + dims);
        } else {
            parts.push_back(kind_text(kind));
        }
    }
    return "(" + join(parts, ", ") + ")";
}

void parse_fields(LineParser& p, CodeBuffer& c, bool in_array)
{
    p.expect("(");
    if (!p.is(")")) {
        do {
            // "array KIND NUMBER (DIMS)" accepts only value kinds 1 to 8. It writes kind + 13,
            // then the dimensions, then the number, the order fields_text reads.
            if (in_array && p.accept("array")) {
                const size_t at = p.mark();
                const uint8_t kind = parse_kind(p);
                if (!is_value_field(kind)) {
                    p.reset(at);
                    p.fail_expected("an array field kind (byte to fixstr)");
                }
                const uint16_t number = index16(p, p.integer(-32768, 65535, "an array number"));
                c.u8(static_cast<uint8_t>(kind + 13));
                parse_dimensions(p, c);
                c.u16(number);
                continue;
            }
            const size_t at = p.mark();
            const uint8_t kind = parse_kind(p);
            // Kind 11 is refused because it would end the list. In structure arrays, codes 14 to
            // 21 are refused as plain bytes because the printer would read dimensions after them.
            if (kind == 11 || (in_array && is_array_field(kind))) {
                p.reset(at);
                p.fail_expected(kind == 11 ? "a field kind other than 11 (the end of the list)"
                                           : "an array field written 'array KIND NUMBER (DIMS)'");
            }
            c.u8(kind);
            // Fixed-length string fields need "* LENGTH" here too.
            if (kind == kFixedStringField) {
                p.expect("*");
                parse_expression(p, c);
            }
        } while (p.accept(","));
    }
    p.expect(")");
    // The list always ends with 11, so "()" writes just that byte.
    c.u8(11);
}

// The declaration after its byte 0: u8 scope, u8 form; form 1: s16 index and
// fields; any other form: dimensions, s16 array number and fields.
void print_structure_declaration(Decoder& d, Words& w)
{
    // Form 1 is a single structure with its fields. Any other form is an array of structures,
    // printed with form(N) unless the form is 3.
    w.add("declare");
    w.add(scope_text(d.u8()));
    const uint8_t form = d.u8();
    if (form == 1) {
        w.add(single_text(d.s16()));
        w.add(fields_text(d, false));
        return;
    }
    const std::string dims = dimensions_text(d);
    // For example, form 3 with array 5 prints "array 5 (DIMS)", while form 4 prints "form(4) array
    // 5 (DIMS)".
    w.add(form_text(form, 3) + "array " + std::to_string(d.s16()) + " " + dims);
    w.add(fields_text(d, true));
}

void parse_structure_declaration(LineParser& p, CodeBuffer& c)
{
    c.u8(parse_scope(p));
    // The saved position lets a bad form(N) be reported from its own place in the line.
    const size_t at = p.mark();
    const auto form = p.modifier("form", 0, 255);
    if (p.accept("array")) {
        // form(1) is refused before 'array' because the printer reads form 1 as a single
        // structure.
        if (form == 1) {
            p.reset(at);
            p.fail_expected("a form other than 1 (a single structure, written s.INDEX)");
        }
        const uint16_t number = index16(p, p.integer(-32768, 65535, "a structure array number"));
        // The written order is the form (3 unless given), the dimensions, the 16-bit number, then
        // the fields, with array fields allowed.
        c.u8(static_cast<uint8_t>(form.value_or(3)));
        parse_dimensions(p, c);
        c.u16(number);
        parse_fields(p, c, true);
        return;
    }
    // form(N) without 'array' is refused, since a single structure always writes form 1.
    if (form)
        p.fail_expected("'array' after form(N)");
    const StructureName name =
        expect_structure(p, StructureName::Base::Single, false, "a structure (s.INDEX) or 'array'");
    c.u8(1);
    c.u16(index16(p, name.number));
    parse_fields(p, c, false);
}

// Opcode 37: u8 0 and a declaration; u8 63, s16 index and a field assignment;
// any other first byte ends the statement.
constexpr uint8_t kDeclaration = 0;
constexpr uint8_t kFieldAssignment = 63;

void print_structure(Decoder& d, Words& w)
{
    // Byte 0 starts a declaration and 63 a field assignment on s.INDEX. Any other byte ends the
    // statement and prints as code(N).
    const uint8_t first = d.u8();
    if (first == kDeclaration) {
        print_structure_declaration(d, w);
    } else if (first == kFieldAssignment) {
        const int16_t index = d.s16();
        const FieldText f = field_text(d, false);
        // The bytes are the index, the field kind and number, the field's subscripts, then a value
        // for value and array fields, as in s.3.double.1 = EXPR.
        w.add(single_text(index) + f.name + f.subscripts + assigned_value_text(d, f.kind));
    } else {
        w.add("code(" + std::to_string(first) + ")");
    }
}

void parse_structure(LineParser& p, CodeBuffer& c)
{
    if (p.accept("declare")) {
        c.u8(kDeclaration);
        parse_structure_declaration(p, c);
        return;
    }
    // Anything that is not a structure name must be code(N), with 0 and 63 refused because they
    // have the declare and field spellings.
    if (!peek_structure_name(p)) {
        c.u8(parse_code(p, {kDeclaration, kFieldAssignment}, "'declare', a field (s.INDEX.KIND.FIELD) or code(N)"));
        return;
    }
    // Only a single-structure field name is accepted here, and the value after it is required for
    // the kinds assigned_value_text prints.
    const StructureName name = expect_structure(p, StructureName::Base::Single, true, "a field (s.INDEX.KIND.FIELD)");
    c.u8(kFieldAssignment);
    c.u16(index16(p, name.number));
    parse_field(p, c, name);
    parse_assigned_value(p, c, name.kind);
}

// Opcode 38: u8 63, s16 array number, element subscripts, a field assignment.
void print_structureelement(Decoder& d, Words& w)
{
    // Only 63 starts a field assignment on an element; any other byte ends the statement.
    const uint8_t first = d.u8();
    if (first != kFieldAssignment) {
        w.add("code(" + std::to_string(first) + ")");
        return;
    }
    const int16_t number = d.s16();
    // The element subscripts come before the field in the stream but print after the field name,
    // giving sa.2.long.0(5) with any field subscripts after that.
    const std::string element = exact_subscripts_text(d);
    const FieldText f = field_text(d, false);
    w.add(structure_element_text(number) + f.name + element + f.subscripts + assigned_value_text(d, f.kind));
}

void parse_structureelement(LineParser& p, CodeBuffer& c)
{
    // As in parse_structure, a token that is not a structure name must be code(N); here only 63 is
    // refused.
    if (!peek_structure_name(p)) {
        c.u8(parse_code(p, {kFieldAssignment}, "a field (sa.NUMBER.KIND.FIELD(SUBSCRIPTS)) or code(N)"));
        return;
    }
    const StructureName name =
        expect_structure(p, StructureName::Base::Element, true, "a field (sa.NUMBER.KIND.FIELD(SUBSCRIPTS))");
    c.u8(kFieldAssignment);
    c.u16(index16(p, name.number));
    // The element subscripts are the tokens right after the name; parse_field then reads any
    // array-field subscripts that follow them.
    parse_exact_subscripts(p, c);
    parse_field(p, c, name);
    parse_assigned_value(p, c, name.kind);
}

// The source of a copy: u8 form; 12: u8 argument slot; 37: s16 index; any
// other form: u16 array number and element subscripts.
std::string source_text(Decoder& d)
{
    // Form 12 reads a slot byte and form 37 an s16 index. Any other form reads a u16 array number
    // and element subscripts, printing form(N) unless the form is 38.
    const uint8_t form = d.u8();
    if (form == kSourceArgument)
        return argument_structure_text(d.u8());
    if (form == kSourceSingle)
        return single_text(d.s16());
    const uint16_t number = d.u16();
    return form_text(form, kSourceElement) + structure_element_text(number) + exact_subscripts_text(d);
}

void parse_source(LineParser& p, CodeBuffer& c)
{
    const size_t at = p.mark();
    const auto form = p.modifier("form", 0, 255);
    const auto name = peek_structure_name(p);
    // The source must be a whole structure: s.N, sa.N(SUBS) or p.29.SLOT. Field names are refused.
    if (!name || name->part != StructureName::Part::Whole)
        p.fail_expected("a structure (s.INDEX, sa.NUMBER(SUBSCRIPTS) or p.29.SLOT)");
    // form(N) may only precede sa and may not be 12 or 37, which would make the printer read a
    // slot or a single index instead of an element.
    if (form && (name->base != StructureName::Base::Element || form == kSourceArgument || form == kSourceSingle)) {
        p.reset(at);
        p.fail_expected("an element form other than 12 and 37, before sa.NUMBER(SUBSCRIPTS),");
    }
    p.next();
    // The form byte follows from the base: 12 plus a slot byte for p.29, 37 plus the index for s,
    // and the given form or 38 for sa.
    switch (name->base) {
    case StructureName::Base::Argument:
        c.u8(kSourceArgument);
        c.u8(slot_byte(p, name->number));
        break;
    case StructureName::Base::Single:
        c.u8(kSourceSingle);
        c.u16(index16(p, name->number));
        break;
    case StructureName::Base::Element:
        c.u8(static_cast<uint8_t>(form.value_or(kSourceElement)));
        c.u16(index16(p, name->number));
        parse_exact_subscripts(p, c);
        break;
    }
}

// Whole copies: u8 (unused, written flag(N)), the destination, the source.
void print_structurecopy(Decoder& d, Words& w)
{
    // Reads the flag byte, the destination's s16 index, then the source.
    w.add(flag_text(d.u8()));
    w.add(single_text(d.s16()));
    w.add("=");
    w.add(source_text(d));
}
void parse_structurecopy(LineParser& p, CodeBuffer& c)
{
    c.u8(parse_flag(p));
    // The destination must be a whole single structure; the flag defaults to 0.
    c.u16(index16(p, expect_structure(p, StructureName::Base::Single, false, "a structure (s.INDEX)").number));
    p.expect("=");
    parse_source(p, c);
}

void print_structureelementcopy(Decoder& d, Words& w)
{
    w.add(flag_text(d.u8()));
    // Here the destination is an element: a u16 array number and its subscripts.
    const uint16_t number = d.u16();
    w.add(structure_element_text(number) + exact_subscripts_text(d));
    w.add("=");
    w.add(source_text(d));
}
void parse_structureelementcopy(LineParser& p, CodeBuffer& c)
{
    c.u8(parse_flag(p));
    const StructureName name =
        expect_structure(p, StructureName::Base::Element, false, "an element (sa.NUMBER(SUBSCRIPTS))");
    c.u16(index16(p, name.number));
    parse_exact_subscripts(p, c);
    p.expect("=");
    parse_source(p, c);
}

// StructField: s16 index, u8 (1: a field follows; anything else ends the
// operand, written s.INDEX marker(N)), u8 kind, s16 field.
void print_structurefield(Decoder& d, Words& w)
{
    // Marker 1 means a field follows. Any other marker ends the operand and prints after the
    // structure name.
    const int16_t index = d.s16();
    const uint8_t marker = d.u8();
    if (marker != 1) {
        w.add(single_text(index) + " marker(" + std::to_string(marker) + ")");
        return;
    }
    // The field number prints signed here, unlike in field assignments.
    const FieldText f = field_text(d, true);
    w.add(single_text(index) + f.name + f.subscripts);
}
void parse_structurefield(LineParser& p, CodeBuffer& c)
{
    const auto name = peek_structure_name(p);
    // A whole s.N must be followed by marker(N) other than 1, since 1 would make the reader expect
    // a field.
    if (name && name->base == StructureName::Base::Single && name->part == StructureName::Part::Whole) {
        p.next();
        const size_t at = p.mark();
        const auto marker = p.modifier("marker", 0, 255);
        if (!marker || *marker == 1) {
            p.reset(at);
            p.fail_expected("a field (s.INDEX.KIND.FIELD) or marker(N) other than 1");
        }
        c.u16(index16(p, name->number));
        c.u8(static_cast<uint8_t>(*marker));
        return;
    }
    // A field name writes the index, then 1, then the field through parse_field.
    const StructureName field = expect_structure(p, StructureName::Base::Single, true, "a field (s.INDEX.KIND.FIELD)");
    c.u16(index16(p, field.number));
    c.u8(1);
    parse_field(p, c, field);
}

// StructArrayField: s16 array number, element subscripts, u8 kind, s16 field.
void print_structureelementfield(Decoder& d, Words& w)
{
    // Reads the array number, the element subscripts, then the field; it prints with the element
    // subscripts after the field name.
    const int16_t number = d.s16();
    const std::string element = exact_subscripts_text(d);
    const FieldText f = field_text(d, true);
    w.add(structure_element_text(number) + f.name + element + f.subscripts);
}
void parse_structureelementfield(LineParser& p, CodeBuffer& c)
{
    const StructureName name =
        expect_structure(p, StructureName::Base::Element, true, "a field (sa.NUMBER.KIND.FIELD(SUBSCRIPTS))");
    c.u16(index16(p, name.number));
    parse_exact_subscripts(p, c);
    parse_field(p, c, name);
}

// StructSize: u8 form; 37: s16 index; any other form: s16 array number and
// element subscripts.
void print_structuresize(Decoder& d, Words& w)
{
    // The 16-bit number is read for every form. Only form 37 prints it as a single structure;
    // other forms print an element with subscripts.
    const uint8_t form = d.u8();
    const int16_t number = d.s16();
    if (form == kSourceSingle)
        w.add(single_text(number));
    else
        w.add(form_text(form, kSourceElement) + structure_element_text(number) + exact_subscripts_text(d));
}
void parse_structuresize(LineParser& p, CodeBuffer& c)
{
    const size_t at = p.mark();
    const auto form = p.modifier("form", 0, 255);
    const auto name = peek_structure_name(p);
    // Argument slots are refused because this operand has no slot form.
    if (!name || name->part != StructureName::Part::Whole || name->base == StructureName::Base::Argument)
        p.fail_expected("a structure (s.INDEX) or element (sa.NUMBER(SUBSCRIPTS))");
    // form(N) may only precede an element and may not be 37, which the printer reads as a single
    // structure.
    if (form && (name->base == StructureName::Base::Single || form == kSourceSingle)) {
        p.reset(at);
        p.fail_expected("an element form other than 37, before sa.NUMBER(SUBSCRIPTS),");
    }
    p.next();
    if (name->base == StructureName::Base::Single) {
        c.u8(kSourceSingle);
        c.u16(index16(p, name->number));
        return;
    }
    c.u8(static_cast<uint8_t>(form.value_or(kSourceElement)));
    c.u16(index16(p, name->number));
    parse_exact_subscripts(p, c);
}

// StructElementAddress: s16 array number and element subscripts.
void print_structureelementaddress(Decoder& d, Words& w)
{
    // Reads an array number and subscripts, with no form byte.
    const int16_t number = d.s16();
    w.add(structure_element_text(number) + exact_subscripts_text(d));
}
void parse_structureelementaddress(LineParser& p, CodeBuffer& c)
{
    const StructureName name =
        expect_structure(p, StructureName::Base::Element, false, "an element (sa.NUMBER(SUBSCRIPTS))");
    c.u16(index16(p, name.number));
    parse_exact_subscripts(p, c);
}

// ---- objects ---------------------------------------------------------------------

// How objects are written: KIND.INDEX (stringlist.3), an element of an object
// array KIND.aNUMBER(SUBS) (stringlist.a2(1, 0)), the object passed in an
// argument slot p.KIND.SLOT. KIND is the name of the object layer's kind row
// (kindN for a code without one). A member follows as .NAME, with its operands
// in parentheses by the member row's layout: stringlist.3.Add("x"); a member
// number without a row is .member(N) and reads nothing more.
constexpr uint8_t kObjectPlainForm = 8;
// The form bytes of object references: 8 for a plain index, 12 for a parameter slot and 29 for an
// array element. The value 11 ends an object list.
constexpr uint8_t kObjectParameterForm = 12;
constexpr uint8_t kObjectElementForm = 29;
constexpr uint8_t kObjectListEnd = 11;

std::string object_kind_text(uint8_t kind)
{
    // Kinds without a row print as kindN, the spelling object_kind_from_text accepts back.
    const KindRow* row = find_kind(kind);
    return row ? std::string(row->name) : "kind" + std::to_string(kind);
}

std::optional<uint8_t> object_kind_from_text(std::string_view text)
{
    if (const KindRow* row = find_kind(text))
        return row->code;
    // "kindN" requires at least one character after "kind" and a value up to 255; a matching name
    // row takes priority.
    if (text.size() > 4 && equals_ignoring_case(text.substr(0, 4), "kind")) {
        if (const auto code = parse_integer_text(text.substr(4)); code && *code <= 255)
            return static_cast<uint8_t>(*code);
    }
    return std::nullopt;
}

struct ObjectName {
    // Which spelling the name had: KIND.INDEX, KIND.aNUMBER or p.KIND.SLOT.
    enum class Base : uint8_t { Index, Element, Parameter };
    Base base = Base::Index;
    uint8_t kind = 0;
    int64_t number = 0;
    // A view into the text that was split; callers copy it into a std::string before advancing the
    // parser.
    std::string_view member; // empty: no member part
};

std::optional<ObjectName> split_object_name(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        const size_t dot = text.find('.', at);
        parts.push_back(text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos)
            break;
        at = dot + 1;
    }
    ObjectName name;
    size_t next = 0;
    // p is read as a parameter prefix only when the name has at least three parts, so
    // "p.KIND.SLOT" works while a two-part name is tried with its first part as a kind.
    if (parts.size() >= 3 && equals_ignoring_case(parts[0], "p")) {
        name.base = ObjectName::Base::Parameter;
        next = 1;
    }
    const auto kind = object_kind_from_text(parts[next]);
    // Object kinds start at 30. After the optional p there must be a kind, a number and at most
    // one member part, so "stringlist.3.Add" and "stringlist.a2" both fit.
    if (!kind || *kind < 30 || parts.size() < next + 2 || parts.size() > next + 3)
        return std::nullopt;
    name.kind = *kind;
    std::string_view number = parts[next + 1];
    // A leading a or A on the number marks an element of an object array, so "stringlist.a2" is an
    // Element with number 2. Parameter names never take this form.
    if (name.base == ObjectName::Base::Index && number.size() > 1 && (number[0] == 'a' || number[0] == 'A')) {
        name.base = ObjectName::Base::Element;
        number.remove_prefix(1);
    }
    const auto value = parse_integer_text(number);
    if (!value)
        return std::nullopt;
    name.number = *value;
    if (parts.size() == next + 3) {
        // Elements take no member in the same token, since their member comes after the subscripts
        // as a separate .NAME word. An empty member part is refused.
        if (name.base == ObjectName::Base::Element || parts[next + 2].empty())
            return std::nullopt;
        name.member = parts[next + 2];
    }
    return name;
}

uint16_t object_number(LineParser& p, int64_t number)
{
    // Only values above 65535 are refused here.
    if (number > 65535)
        p.fail("object number " + std::to_string(number) + " does not fit 16 bits");
    return static_cast<uint16_t>(number);
}

// Layouts of one list item that writes its own parentheses.
bool is_list_layout(std::string_view layout) { return layout == "items" || layout == "objlist"; }

// The member part: .NAME(OPERANDS) or .member(N).
template <typename Row>
std::string member_text(Decoder& d, std::span<const Row> rows, uint8_t number)
{
    // The member byte is matched against the rows, and the first row with that number prints its
    // layout. An unknown number prints .member(N) and reads nothing more.
    for (const Row& row : rows) {
        if (row.number != number)
            continue;
        Words words;
        print_layout(d, row.layout, words);
        std::string text = "." + std::string(row.name);
        // List layouts already print their own parentheses. Other layouts are wrapped only when
        // they print something, so a member with no operands prints as .NAME.
        if (is_list_layout(row.layout))
            text += words.text();
        else if (!words.text().empty())
            text += "(" + words.text() + ")";
        return text;
    }
    return ".member(" + std::to_string(number) + ")";
}

template <typename Row>
std::span<const MemberRow> member_rows(uint8_t kind)
{
    // A kind without members gives an empty span, so every member of that kind prints as
    // .member(N) and can be parsed only in that spelling.
    const KindMembers* members = kind_members(kind);
    if (!members)
        return {};
    // The Row type only chooses between the read rows and the statement rows; both are spans of
    // MemberRow.
    if constexpr (std::is_same_v<Row, ReadMember>)
        return members->reads.rows;
    else
        return members->statements.rows;
}

template <typename Row>
void parse_member(LineParser& p, CodeBuffer& c, uint8_t kind, std::string_view name)
{
    // Names match case-insensitively, and the member number is written before its operands.
    for (const MemberRow& row : member_rows<Row>(kind)) {
        if (!equals_ignoring_case(row.name, name))
            continue;
        c.u8(row.number);
        if (is_list_layout(row.layout)) {
            parse_layout(p, row.layout, c);
        } else if (p.accept("(")) {
            parse_layout(p, row.layout, c);
            p.expect(")");
        } else {
            parse_layout(p, row.layout, c);
        }
        return;
    }
    // "member(N)" is the fallback for numbers without a row, tried only after no row of that name
    // matched.
    if (equals_ignoring_case(name, "member")) {
        p.expect("(");
        c.u8(static_cast<uint8_t>(p.integer(0, 255, "a member number")));
        p.expect(")");
        return;
    }
    p.fail("'" + std::string(name) + "' is not a member of " + object_kind_text(kind) + " objects");
}

// The member written after an element's subscripts: a separate .NAME word.
std::string_view expect_member_word(LineParser& p)
{
    const Token& token = p.peek();
    // The member word must start with '.' and have at least one more character; the dot is dropped
    // from the name returned.
    if (token.type != TokenType::Identifier || token.text.size() < 2 || token.text[0] != '.')
        p.fail_expected("a member (.NAME)");
    p.next();
    return std::string_view(token.text).substr(1);
}

// Object statements and operands: kind u8, u16 index (or array number and
// subscripts), member u8, the member's operands.
template <typename Row>
void print_object_member(Decoder& d, Words& w)
{
    // The kind, u16 index and member byte come first; member_text then reads the member's
    // operands.
    const uint8_t kind = d.u8();
    const uint16_t index = d.u16();
    const uint8_t member = d.u8();
    w.add(object_kind_text(kind) + "." + std::to_string(index) + member_text(d, member_rows<Row>(kind), member));
}

template <typename Row>
void parse_object_member(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    const auto name = token.type == TokenType::Identifier ? split_object_name(token.text) : std::nullopt;
    // Only KIND.INDEX.MEMBER is accepted here, and the member is required; elements and parameters
    // have their own items.
    if (!name || name->base != ObjectName::Base::Index || name->member.empty())
        p.fail_expected("an object member (KIND.INDEX.MEMBER, e.g. stringlist.1.Count)");
    // The member is copied before p.next(), so the name no longer depends on the current token.
    const std::string member(name->member);
    p.next();
    c.u8(name->kind);
    c.u16(object_number(p, name->number));
    parse_member<Row>(p, c, name->kind, member);
}

template <typename Row>
void print_object_element_member(Decoder& d, Words& w)
{
    const uint8_t kind = d.u8();
    const uint16_t number = d.u16();
    // The element subscripts sit between the array number and the member byte in the stream.
    std::string text = object_kind_text(kind) + ".a" + std::to_string(number) + exact_subscripts_text(d);
    const uint8_t member = d.u8();
    w.add(text + member_text(d, member_rows<Row>(kind), member));
}

template <typename Row>
void parse_object_element_member(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    const auto name = token.type == TokenType::Identifier ? split_object_name(token.text) : std::nullopt;
    // KIND.aNUMBER is followed by the subscripts, then by the member as a separate word.
    if (!name || name->base != ObjectName::Base::Element)
        p.fail_expected("an object array element (KIND.aNUMBER(SUBSCRIPTS).MEMBER)");
    p.next();
    c.u8(name->kind);
    c.u16(object_number(p, name->number));
    parse_exact_subscripts(p, c);
    // The member is read after the subscripts because that is where it appears in the source.
    const std::string member(expect_member_word(p));
    parse_member<Row>(p, c, name->kind, member);
}

void print_object(Decoder& d, Words& w) { print_object_member<StatementMember>(d, w); }
void parse_object(LineParser& p, CodeBuffer& c) { parse_object_member<StatementMember>(p, c); }
void print_objectread(Decoder& d, Words& w) { print_object_member<ReadMember>(d, w); }
void parse_objectread(LineParser& p, CodeBuffer& c) { parse_object_member<ReadMember>(p, c); }
void print_objectelement(Decoder& d, Words& w) { print_object_element_member<StatementMember>(d, w); }
void parse_objectelement(LineParser& p, CodeBuffer& c) { parse_object_element_member<StatementMember>(p, c); }
void print_objectelementread(Decoder& d, Words& w) { print_object_element_member<ReadMember>(d, w); }
void parse_objectelementread(LineParser& p, CodeBuffer& c) { parse_object_element_member<ReadMember>(p, c); }

// An object parameter (opcode 12 or the Parameter token with an object kind):
// u8 kind, u8 slot, u8 member, operands; written p.KIND.SLOT.MEMBER(...).
template <typename Row>
std::string object_parameter_text(Decoder& d, uint8_t kind, uint8_t slot)
{
    // The kind and slot were already read by the caller; this reads the member byte and its
    // operands.
    const uint8_t member = d.u8();
    return "p." + object_kind_text(kind) + "." + std::to_string(slot) + member_text(d, member_rows<Row>(kind), member);
}

template <typename Row>
void parse_object_parameter(LineParser& p, CodeBuffer& c)
{
    const Token& token = p.peek();
    const auto name = token.type == TokenType::Identifier ? split_object_name(token.text) : std::nullopt;
    // Same rules as parse_object_member, except the number is written as a slot byte instead of a
    // 16-bit index.
    if (!name || name->base != ObjectName::Base::Parameter || name->member.empty())
        p.fail_expected("an object parameter member (p.KIND.SLOT.MEMBER)");
    const std::string member(name->member);
    p.next();
    c.u8(name->kind);
    c.u8(slot_byte(p, name->number));
    parse_member<Row>(p, c, name->kind, member);
}

bool is_object_parameter(uint8_t type) { return type >= 30; }

// A marker byte that a member reads and ignores: nothing when 0, marker(N).
void print_b(Decoder& d, Words& w)
{
    // 0 prints nothing and any other value prints marker(N); parse_b writes 0 unless marker(N) is
    // given.
    const uint8_t value = d.u8();
    if (value != 0)
        w.add("marker(" + std::to_string(value) + ")");
}
void parse_b(LineParser& p, CodeBuffer& c) { c.u8(parse_marker(p, {})); }

// The reference part of an object operand for a form: the slot, the u16
// index, or the array number and subscripts; `subscripts` is false for the
// operands that never carry them.
std::string reference_part_text(Decoder& d, uint8_t form, uint8_t kind, bool subscripts)
{
    // Form 12 reads a slot byte; every other form reads a u16, and form 29 also reads element
    // subscripts when subscripts is true. Form 8 prints no prefix and other forms print form(N),
    // so form 29 without subscripts prints "form(29) KIND.N".
    if (form == kObjectParameterForm)
        return "p." + object_kind_text(kind) + "." + std::to_string(d.u8());
    const uint16_t number = d.u16();
    if (form == kObjectElementForm && subscripts)
        return object_kind_text(kind) + ".a" + std::to_string(number) + exact_subscripts_text(d);
    const std::string prefix = form == kObjectPlainForm ? "" : "form(" + std::to_string(form) + ") ";
    return prefix + object_kind_text(kind) + "." + std::to_string(number);
}

// Reads a written reference; emits the kind and form in the order given, then
// the reference part.
enum class KindOrder { FormFirst, KindFirst };

void parse_reference(LineParser& p, CodeBuffer& c, KindOrder order, bool subscripts)
{
    // form(N) is written before the name. Otherwise the form follows from the name: 12 for
    // p.KIND.SLOT, 29 for an element where subscripts are allowed, and 8 for everything else.
    const auto given_form = p.modifier("form", 0, 255);
    const Token& token = p.peek();
    const auto name = token.type == TokenType::Identifier ? split_object_name(token.text) : std::nullopt;
    if (!name || !name->member.empty())
        p.fail_expected("an object (KIND.INDEX, KIND.aNUMBER(SUBSCRIPTS) or p.KIND.SLOT)");
    p.next();
    uint8_t form = kObjectPlainForm;
    if (name->base == ObjectName::Base::Parameter)
        form = kObjectParameterForm;
    else if (name->base == ObjectName::Base::Element && subscripts)
        form = kObjectElementForm;
    if (given_form) {
        // An explicit form is allowed only before KIND.INDEX, and never for a value that has its
        // own spelling. Where subscripts are off, form(29) is allowed, since that is how the
        // printer shows it.
        if (name->base != ObjectName::Base::Index || *given_form == kObjectParameterForm ||
            (subscripts && *given_form == kObjectElementForm) || *given_form == kObjectPlainForm)
            p.fail("form(" + std::to_string(*given_form) + ") is written as the object's own form");
        form = static_cast<uint8_t>(*given_form);
    } else if (name->base == ObjectName::Base::Element && !subscripts) {
        p.fail("this operand takes no array element");
    }
    // The two orders match the objref layout (form first) and the objrefk and objlist layouts
    // (kind first).
    if (order == KindOrder::FormFirst) {
        c.u8(form);
        c.u8(name->kind);
    } else {
        c.u8(name->kind);
        c.u8(form);
    }
    if (form == kObjectParameterForm) {
        // Parameters write a slot byte; every other form writes a u16 number, followed by
        // subscripts for element forms where they are allowed.
        c.u8(slot_byte(p, name->number));
        return;
    }
    c.u16(object_number(p, name->number));
    if (form == kObjectElementForm && subscripts)
        parse_exact_subscripts(p, c);
}

// O: form, kind, reference.
void print_objref(Decoder& d, Words& w)
{
    // Form, then kind, in stream order.
    const uint8_t form = d.u8();
    const uint8_t kind = d.u8();
    w.add(reference_part_text(d, form, kind, true));
}
void parse_objref(LineParser& p, CodeBuffer& c) { parse_reference(p, c, KindOrder::FormFirst, true); }

// OK: kind, form, reference.
void print_objrefk(Decoder& d, Words& w)
{
    // Kind, then form, in stream order.
    const uint8_t kind = d.u8();
    const uint8_t form = d.u8();
    w.add(reference_part_text(d, form, kind, true));
}
void parse_objrefk(LineParser& p, CodeBuffer& c) { parse_reference(p, c, KindOrder::KindFirst, true); }

// OK without subscripts (the CopyFrom source).
void print_objrefplain(Decoder& d, Words& w)
{
    // Same bytes as objrefk, but a form of 29 reads no subscripts.
    const uint8_t kind = d.u8();
    const uint8_t form = d.u8();
    w.add(reference_part_text(d, form, kind, false));
}
void parse_objrefplain(LineParser& p, CodeBuffer& c) { parse_reference(p, c, KindOrder::KindFirst, false); }

// The picture of a window region: marker 18 and a resource number, written
// resource(N); any other marker and a file name expression.
constexpr uint8_t kPictureResource = 18;
void print_picture(Decoder& d, Words& w)
{
    // Marker 18 means a resource byte follows; any other marker is followed by a file name
    // expression.
    const uint8_t marker = d.u8();
    if (marker == kPictureResource) {
        w.add("resource(" + std::to_string(d.u8()) + ")");
        return;
    }
    w.add(marker_text(marker) + print_expression(d));
}
void parse_picture(LineParser& p, CodeBuffer& c)
{
    // resource(N) writes 18 and the byte. Otherwise the marker may not be 18, which would turn the
    // expression into a resource number.
    if (const auto resource = p.modifier("resource", 0, 255)) {
        c.u8(kPictureResource);
        c.u8(static_cast<uint8_t>(*resource));
        return;
    }
    c.u8(parse_marker(p, {kPictureResource}));
    parse_expression(p, c);
}

// OL: kind-first references until the kind byte 11, written (A, B, ...).
void print_objlist(Decoder& d, Words& w)
{
    std::vector<std::string> parts;
    // Each entry is a kind, a form and a reference. A kind of 11 ends the list, which
    // parse_reference never writes because object kinds start at 30.
    for (uint8_t kind = d.u8(); kind != kObjectListEnd; kind = d.u8()) {
        const uint8_t form = d.u8();
        parts.push_back(reference_part_text(d, form, kind, true));
    }
    w.add("(" + join(parts, ", ") + ")");
}
void parse_objlist(LineParser& p, CodeBuffer& c)
{
    // Each reference is written kind first, and 11 closes the list, so "()" writes only 11.
    parse_parenthesised(p, [&] { parse_reference(p, c, KindOrder::KindFirst, true); });
    c.u8(kObjectListEnd);
}

// The array element of WriteArray and ReadArray: marker 3, element kind, u16
// array number (a.KIND.NUMBER(SUBS)); any other marker, element kind and a
// parameter slot (p.KIND.SLOT(SUBS), marker(M) unless M is 12); then the
// subscripts of an array element.
constexpr uint8_t kStreamGlobalArray = 3;
constexpr uint8_t kStreamParameterArray = 12;

void print_arrayelement(Decoder& d, Words& w)
{
    // Marker 3 reads a u16 global array number. Any other marker reads a slot byte and prints
    // marker(N) unless the marker is 12. Subscripts follow in both cases.
    const uint8_t marker = d.u8();
    const uint8_t kind = d.u8();
    if (marker == kStreamGlobalArray) {
        const uint16_t number = d.u16();
        w.add(reference_text('a', kind, number) + subscripts_text(d));
        return;
    }
    const uint8_t slot = d.u8();
    if (marker != kStreamParameterArray)
        w.add("marker(" + std::to_string(marker) + ")");
    w.add(reference_text('p', kind, slot) + subscripts_text(d));
}
void parse_arrayelement(LineParser& p, CodeBuffer& c)
{
    const auto marker = p.modifier("marker", 0, 255);
    // With marker(N) only a p reference is allowed, and marker(3) is refused because 3 means a
    // global array.
    const VarRef ref = expect_reference(p, marker ? "p" : "ap", "an array element (a.KIND.NUMBER(SUBS) or p.KIND.SLOT(SUBS))");
    if (ref.prefix == 'a') {
        c.u8(kStreamGlobalArray);
        c.u8(ref.kind);
        c.u16(index16(p, ref.index));
    } else {
        if (marker == kStreamGlobalArray)
            p.fail("marker(3) is written as a.KIND.NUMBER");
        c.u8(static_cast<uint8_t>(marker.value_or(kStreamParameterArray)));
        c.u8(ref.kind);
        c.u8(slot_byte(p, ref.index));
    }
    parse_subscripts(p, c);
}

// The array field of a structure for the block transfers: marker 37, s16
// structure, field kind, u16 field (s.S.KIND.F); marker 38, s16 structure
// array, element subscripts, field kind, u16 field (sa.N.KIND.F(SUBS)); any
// other marker and the s16 alone (code(M) S).
void print_fieldblock(Decoder& d, Words& w)
{
    // The s16 is read for every marker. Marker 37 then reads a field kind and a u16 field, 38
    // reads element subscripts first, and any other marker stops after the number.
    const uint8_t marker = d.u8();
    const int16_t number = d.s16();
    if (marker == kSourceSingle) {
        const uint8_t kind = d.u8();
        w.add(single_text(number) + "." + kind_text(kind) + "." + std::to_string(d.u16()));
    } else if (marker == kSourceElement) {
        const std::string subscripts = exact_subscripts_text(d);
        const uint8_t kind = d.u8();
        w.add(structure_element_text(number) + "." + kind_text(kind) + "." + std::to_string(d.u16()) + subscripts);
    } else {
        w.add("code(" + std::to_string(marker) + ") " + std::to_string(number));
    }
}
void parse_fieldblock(LineParser& p, CodeBuffer& c)
{
    // code(N) writes only the marker and a signed 16-bit number. 37 and 38 are refused because the
    // printer reads a field after them.
    if (const auto code = p.modifier("code", 0, 255)) {
        if (*code == kSourceSingle || *code == kSourceElement)
            p.fail("code(" + std::to_string(*code) + ") is written as a structure field");
        c.u8(static_cast<uint8_t>(*code));
        c.u16(static_cast<uint16_t>(p.integer(-32768, 32767, "a structure number")));
        return;
    }
    const auto name = peek_structure_name(p);
    // Only field names on s or sa are accepted; the element subscripts are written before the
    // field kind and number.
    if (!name || name->part != StructureName::Part::Field || name->base == StructureName::Base::Argument)
        p.fail_expected("a structure field (s.S.KIND.F or sa.N.KIND.F(SUBS)) or code(N)");
    p.next();
    c.u8(name->base == StructureName::Base::Single ? kSourceSingle : kSourceElement);
    c.u16(index16(p, name->number));
    if (name->base == StructureName::Base::Element)
        parse_exact_subscripts(p, c);
    c.u8(name->kind);
    c.u16(index16(p, name->field));
}

// ---- expression operands -----------------------------------------------------

void print_literal_item(Decoder& d, Words& w) { w.add(print_literal(d)); }

// Parameter: u8 type, u8 number; array element types (13-20, 22) add
// subscripts; a structure (29) adds a form: 37 a field (p.29.N.KIND.FIELD), 39
// its size (p.29.N.size), 40 the slot whose structure's address it gives
// (p.29.N.address); any other form ends the operand (p.29.N form(F)).
bool is_array_parameter(uint8_t type) { return (type >= 13 && type <= 20) || type == 22; }
// Value types are 0 to 7 and 9; array element types, 13 to 20 and 22, add subscripts.
bool is_value_parameter(uint8_t type) { return type <= 7 || type == 9; }
constexpr uint8_t kParameterSize = 39;
constexpr uint8_t kParameterAddress = 40;

std::string structure_parameter_text(Decoder& d, uint8_t number)
{
    // Form 37 reads a field with a signed number and 39 prints .size. Form 40 reads a slot that
    // prints only when it differs from the name's own slot: slot 6 on p.29.4 prints
    // "p.29.4.address.6", while slot 4 prints just ".address".
    const std::string name = argument_structure_text(number);
    const uint8_t form = d.u8();
    if (form == kSourceSingle) {
        const FieldText f = field_text(d, true);
        return name + f.name + f.subscripts;
    }
    if (form == kParameterSize)
        return name + ".size";
    if (form == kParameterAddress) {
        const uint8_t slot = d.u8();
        return name + ".address" + (slot == number ? "" : "." + std::to_string(slot));
    }
    return name + " form(" + std::to_string(form) + ")";
}

void parse_structure_parameter(LineParser& p, CodeBuffer& c, const StructureName& name)
{
    // Code 29 and the slot come first; the part then decides the form byte.
    c.u8(kStructureCode);
    c.u8(slot_byte(p, name.number));
    switch (name.part) {
    case StructureName::Part::Field:
        c.u8(kSourceSingle);
        parse_field(p, c, name);
        break;
    case StructureName::Part::Size: c.u8(kParameterSize); break;
    case StructureName::Part::Address:
        c.u8(kParameterAddress);
        // The address part writes the slot named after .address, which split_structure_name
        // defaults to the name's own slot.
        c.u8(slot_byte(p, name.field));
        break;
    case StructureName::Part::Whole: {
        const size_t at = p.mark();
        const auto form = p.modifier("form", 0, 255);
        // A whole p.29.N needs form(N). 37, 39 and 40 are refused because they have the field,
        // .size and .address spellings.
        if (!form || *form == kSourceSingle || *form == kParameterSize || *form == kParameterAddress) {
            p.reset(at);
            p.fail_expected("a field (p.29.N.KIND.FIELD), .size, .address or form(N)");
        }
        // Any other form is written as given and ends the operand, matching the form(F) text the
        // printer shows.
        c.u8(static_cast<uint8_t>(*form));
        break;
    }
    }
}

void print_parameter(Decoder& d, Words& w)
{
    // Type 29 reads a structure form, and types from 30 read an object member using the read rows;
    // value and array types print as p.KIND.N.
    const uint8_t type = d.u8();
    const uint8_t number = d.u8();
    if (type == kStructureCode) {
        w.add(structure_parameter_text(d, number));
        return;
    }
    if (is_object_parameter(type)) {
        w.add(object_parameter_text<ReadMember>(d, type, number));
        return;
    }
    // Other types, such as 8 or 21, have no printed spelling here, so the decode fails.
    if (!is_value_parameter(type) && !is_array_parameter(type))
        throw DecodeFailure{}; // object references of codes below 30 name no kind
    std::string text = reference_text('p', type, number);
    if (is_array_parameter(type))
        text += subscripts_text(d);
    w.add(text);
}
void parse_parameter(LineParser& p, CodeBuffer& c)
{
    // p.29 structure names are tried first, then object parameter names, then plain p.KIND.N
    // references.
    if (const auto name = peek_structure_name(p); name && name->base == StructureName::Base::Argument) {
        p.next();
        parse_structure_parameter(p, c, *name);
        return;
    }
    if (const auto name = p.peek().type == TokenType::Identifier ? split_object_name(p.peek().text) : std::nullopt;
        name && name->base == ObjectName::Base::Parameter) {
        parse_object_parameter<ReadMember>(p, c);
        return;
    }
    const VarRef ref = expect_reference(p, "p", "a parameter (p.KIND.NUMBER)");
    // Object kinds must be written with a member, which the p.KIND.SLOT.MEMBER branch above
    // handles.
    if (is_object_parameter(ref.kind))
        p.fail("an object parameter is written p.KIND.SLOT.MEMBER(OPERANDS), e.g. p.stringlist.0.Count");
    if (!is_value_parameter(ref.kind) && !is_array_parameter(ref.kind))
        p.fail("parameters of type " + std::to_string(ref.kind) + " are not supported");
    // Parameter numbers take one byte.
    if (ref.index < 0 || ref.index > 255)
        p.fail("parameter number " + std::to_string(ref.index) + " does not fit a byte");
    c.u8(ref.kind);
    c.u8(static_cast<uint8_t>(ref.index));
    if (is_array_parameter(ref.kind))
        parse_subscripts(p, c);
}

void print_function(Decoder& d, Words& w)
{
    // The function row comes from the byte saved by the preceding u8 item; with no matching row,
    // nothing is read or printed.
    if (const FunctionRow* row = find_function(d.last_u8))
        w.add(print_function_arguments(d, *row));
}
void parse_function(LineParser& p, CodeBuffer& c)
{
    // The parse side uses p.last_u8 the same way, so it depends on a u8 item having been parsed
    // before it.
    if (const FunctionRow* row = find_function(p.last_u8))
        parse_function_arguments(p, *row, c);
}

// optexpr: 11 for none, else a marker and an expression.
void print_optexpr(Decoder& d, Words& w)
{
    // 11 means no expression and prints nothing.
    const uint8_t marker = d.u8();
    if (marker != 11)
        w.add(marker_text(marker) + print_expression(d));
}
void parse_optexpr(LineParser& p, CodeBuffer& c)
{
    // The expression counts as absent at the end of the line or before ")" or ",", so this item
    // can sit before a closing parenthesis or another operand.
    if (p.at_end() || p.is(")") || p.is(",")) {
        c.u8(11);
        return;
    }
    c.u8(parse_marker(p, {11}));
    parse_expression(p, c);
}

// list: marker and expression items until 11.
void print_list(Decoder& d, Words& w)
{
    // Marked expressions until 11, printed without parentheses.
    std::vector<std::string> parts;
    for (uint8_t marker = d.u8(); marker != 11; marker = d.u8())
        parts.push_back(marker_text(marker) + print_expression(d));
    w.add(join(parts, ", "));
}
void parse_list(LineParser& p, CodeBuffer& c)
{
    // An empty list, at the end of the line or before ")", writes only 11.
    if (!p.at_end() && !p.is(")")) {
        do {
            parse_marked_expression(p, c);
        } while (p.accept(","));
    }
    c.u8(11);
}

// arrayref: u8 m; 12: u8 parameter, u8 type; else u8 type, s16 array number.
void print_arrayref(Decoder& d, Words& w)
{
    // Form 12 reads the parameter number and then its type. Any other form reads a type and an s16
    // array number, printing form(N) unless the form is 3.
    const uint8_t form = d.u8();
    if (form == 12) {
        const uint8_t parameter = d.u8();
        w.add(reference_text('p', d.u8(), parameter));
        return;
    }
    const uint8_t kind = d.u8();
    w.add(form_text(form, 3) + reference_text('a', kind, d.s16()));
}
void parse_arrayref(LineParser& p, CodeBuffer& c)
{
    const auto form = p.modifier("form", 0, 255);
    // form(N) is allowed only with an a reference, and form(12) is refused because the printer
    // reads 12 as a parameter.
    const VarRef ref = expect_reference(p, form ? "a" : "ap", "an array (a.KIND.NUMBER or p.KIND.NUMBER)");
    if (ref.prefix == 'p') {
        if (ref.index < 0 || ref.index > 255)
            p.fail("parameter number " + std::to_string(ref.index) + " does not fit a byte");
        // The byte order is 12, the parameter number, then the type, as print_arrayref reads them.
        c.u8(12);
        c.u8(static_cast<uint8_t>(ref.index));
        c.u8(ref.kind);
        return;
    }
    if (form == 12)
        p.fail("form(12) is written as p.KIND.NUMBER");
    c.u8(static_cast<uint8_t>(form.value_or(3)));
    c.u8(ref.kind);
    c.u16(index16(p, ref.index));
}

// varref: u8 m, s16 index, u8 type; subscripts unless m is 1 (global) or 42 (local).
void print_varref(Decoder& d, Words& w)
{
    // Reads the form, the s16 index, then the kind. Form 1 prints a global and 42 a local; any
    // other form prints an array element with subscripts, with form(N) unless the form is 3.
    const uint8_t form = d.u8();
    const int16_t index = d.s16();
    const uint8_t kind = d.u8();
    if (form == 1 || form == 42)
        w.add(reference_text(form == 1 ? 'g' : 'l', kind, index));
    else
        w.add(form_text(form, 3) + reference_text('a', kind, index) + subscripts_text(d));
}
void parse_varref(LineParser& p, CodeBuffer& c)
{
    const size_t at = p.mark();
    const auto form = p.modifier("form", 0, 255);
    const VarRef ref = expect_reference(p, form ? "a" : "gla", "a variable or array element");
    if (ref.prefix == 'a' && (form == 1 || form == 42)) {
        p.reset(at);
        p.fail_expected("an element form other than 1 and 42");
    }
    // The form byte follows from the prefix: 1 for g, 42 for l, and the given form or 3 for a.
    // form(N) is allowed only before an a reference.
    c.u8(ref.prefix == 'g' ? 1 : ref.prefix == 'l' ? 42 : static_cast<uint8_t>(form.value_or(3)));
    c.u16(index16(p, ref.index));
    c.u8(ref.kind);
    if (ref.prefix == 'a')
        parse_subscripts(p, c);
}

// variantref: u8 m; 1: s16 variant; 3: s16 reference; 12: u8 type, u8 parameter.
void print_variantref(Decoder& d, Words& w)
{
    // Form 1 is a global variant (kind 9), form 3 reads a bare s16, and form 12 reads a type and
    // then the parameter number; other forms read nothing more.
    const uint8_t form = d.u8();
    if (form == 1) {
        w.add(reference_text('g', 9, d.s16()));
    } else if (form == 3) {
        w.add("form(3) " + std::to_string(d.s16()));
    } else if (form == 12) {
        const uint8_t type = d.u8();
        w.add(reference_text('p', type, d.u8()));
    } else {
        w.add("form(" + std::to_string(form) + ")");
    }
}
void parse_variantref(LineParser& p, CodeBuffer& c)
{
    // form(1) and form(12) are refused because they are written as g and p references. form(3)
    // takes a signed number, and other forms take nothing.
    if (const auto form = p.modifier("form", 0, 255)) {
        if (*form == 1 || *form == 12)
            p.fail("form(" + std::to_string(*form) + ") is written as a variable or parameter");
        c.u8(static_cast<uint8_t>(*form));
        if (*form == 3)
            c.u16(static_cast<uint16_t>(p.integer(-32768, 32767, "a number")));
        return;
    }
    const VarRef ref = expect_reference(p, "gp", "a variant (g.variant.N) or parameter (p.KIND.N)");
    if (ref.prefix == 'g') {
        // A g reference must be of kind 9, the only kind the printer shows for form 1.
        if (ref.kind != 9)
            p.fail("expected a variant variable, found kind " + kind_text(ref.kind));
        c.u8(1);
        c.u16(index16(p, ref.index));
        return;
    }
    if (ref.index < 0 || ref.index > 255)
        p.fail("parameter number " + std::to_string(ref.index) + " does not fit a byte");
    // The byte order here is 12, the type, then the parameter number, the reverse of arrayref.
    c.u8(12);
    c.u8(ref.kind);
    c.u8(static_cast<uint8_t>(ref.index));
}

// Assignment to an argument of the running call: u8 kind code; values (0-7, 9)
// take a slot and an expression, array elements (13-20, 22) a slot, subscripts
// and an expression, code 21 a slot alone; 8, 10-12 and 23-28 nothing more. A
// structure (29) takes a slot and a field assignment: 37, 63, u8 kind, u16
// field and the field's operands (p.29.SLOT.KIND.FIELD = EXPR); another first
// byte than 37 ends it (p.29.SLOT form(N)), as does another second byte than
// 63 (p.29.SLOT code(N)). Objects (30 and above) are not listed yet.
bool is_bare_argument_code(uint8_t code)
{
    // These codes take no operands after the code byte and print as code(N).
    return code == 8 || (code >= 10 && code <= 12) || (code >= 23 && code <= 28);
}

std::string structure_argassign_text(Decoder& d)
{
    // Reads the slot, then a form that must be 37 and a code that must be 63 for a field
    // assignment; otherwise the text ends at form(N) or code(N).
    const std::string name = argument_structure_text(d.u8());
    const uint8_t form = d.u8();
    if (form != kSourceSingle)
        return name + " form(" + std::to_string(form) + ")";
    const uint8_t code = d.u8();
    if (code != kFieldAssignment)
        return name + " code(" + std::to_string(code) + ")";
    const FieldText f = field_text(d, false);
    return name + f.name + f.subscripts + assigned_value_text(d, f.kind);
}

void parse_structure_argassign(LineParser& p, CodeBuffer& c, const StructureName& name)
{
    c.u8(kStructureCode);
    c.u8(slot_byte(p, name.number));
    // A field name writes 37 and 63 before the field and its value.
    if (name.part == StructureName::Part::Field) {
        c.u8(kSourceSingle);
        c.u8(kFieldAssignment);
        parse_field(p, c, name);
        parse_assigned_value(p, c, name.kind);
        return;
    }
    const size_t at = p.mark();
    // A whole p.29.SLOT takes either form(N) other than 37, written alone, or code(N) other than
    // 63, written after 37. The parser is reset between the two tries, so each modifier is read
    // from the same place.
    if (name.part == StructureName::Part::Whole) {
        if (const auto form = p.modifier("form", 0, 255); form && *form != kSourceSingle) {
            c.u8(static_cast<uint8_t>(*form));
            return;
        }
        p.reset(at);
        if (const auto code = p.modifier("code", 0, 255); code && *code != kFieldAssignment) {
            c.u8(kSourceSingle);
            c.u8(static_cast<uint8_t>(*code));
            return;
        }
        p.reset(at);
    }
    // .size, .address and a whole name with neither modifier all end here.
    p.fail_expected("a field (p.29.SLOT.KIND.FIELD), form(N) or code(N)");
}

void print_argassign(Decoder& d, Words& w)
{
    // Bare codes print code(N); 29 goes to the structure spelling, and codes from 30 go to object
    // members using the statement rows.
    const uint8_t code = d.u8();
    if (is_bare_argument_code(code)) {
        w.add("code(" + std::to_string(code) + ")");
        return;
    }
    if (code == kStructureCode) {
        w.add(structure_argassign_text(d));
        return;
    }
    if (is_object_parameter(code)) {
        const uint8_t slot = d.u8();
        w.add(object_parameter_text<StatementMember>(d, code, slot));
        return;
    }
    // Only value types, array types and 21 have a slot spelling; any other code fails the decode.
    if (!is_value_parameter(code) && !is_array_parameter(code) && code != 21)
        throw DecodeFailure{};
    std::string target = reference_text('p', code, d.u8());
    if (is_array_parameter(code))
        target += subscripts_text(d);
    w.add(target);
    // Code 21 takes only a slot, so no "= EXPR" is read.
    if (code != 21) {
        w.add("=");
        w.add(print_expression(d));
    }
}

void parse_argassign(LineParser& p, CodeBuffer& c)
{
    // code(N) is accepted only for the bare codes, which then end the operand.
    const size_t at = p.mark();
    if (const auto code = p.modifier("code", 0, 255)) {
        if (!is_bare_argument_code(static_cast<uint8_t>(*code))) {
            p.reset(at);
            p.fail_expected("a code without operands (8, 10-12, 23-28)");
        }
        c.u8(static_cast<uint8_t>(*code));
        return;
    }
    // The branch order matches print_argassign: structures, then objects, then plain p.KIND.SLOT.
    if (const auto name = peek_structure_name(p); name && name->base == StructureName::Base::Argument) {
        p.next();
        parse_structure_argassign(p, c, *name);
        return;
    }
    if (const auto name = p.peek().type == TokenType::Identifier ? split_object_name(p.peek().text) : std::nullopt;
        name && name->base == ObjectName::Base::Parameter) {
        parse_object_parameter<StatementMember>(p, c);
        return;
    }
    const VarRef ref = expect_reference(p, "p", "an argument (p.KIND.SLOT) or code(N)");
    if (is_object_parameter(ref.kind))
        p.fail("an object argument is written p.KIND.SLOT.MEMBER(OPERANDS), e.g. p.stringlist.0.Add(\"x\")");
    if (!is_value_parameter(ref.kind) && !is_array_parameter(ref.kind) && ref.kind != 21)
        p.fail("assignments to arguments of kind " + std::to_string(ref.kind) + " are not supported");
    // Slots take one byte.
    if (ref.index < 0 || ref.index > 255)
        p.fail("argument slot " + std::to_string(ref.index) + " does not fit a byte");
    c.u8(ref.kind);
    c.u8(static_cast<uint8_t>(ref.index));
    if (is_array_parameter(ref.kind))
        parse_subscripts(p, c);
    if (ref.kind != 21) {
        p.expect("=");
        parse_expression(p, c);
    }
}

// Adapters that give parse_expression and parse_element_into the signature a table entry needs.
void parse_expr_item(LineParser& p, CodeBuffer& c) { parse_expression(p, c); }
void parse_element_item(LineParser& p, CodeBuffer& c) { parse_element_into(p, c); }

// Layout strings name these items. Lookup is by exact, case-sensitive name and returns the first
// match; each name occurs once in the table.
constexpr LayoutItem kItems[] = {
    // name          print              parse
    {"u8", print_u8, parse_u8},
    {"u16", print_u16, parse_u16},
    {"s16", print_s16, parse_s16},
    {"u32", print_u32, parse_u32},
    {"kind", print_kind, parse_kind_item},
    {"gvar", print_gvar, parse_gvar},
    {"lvar", print_lvar, parse_lvar},
    {"expr", print_expr, parse_expr_item},
    {"jump", print_jump, parse_jump},
    {"addr", print_addr, parse_addr},
    {"end", print_end, parse_end},
    {"subscripts", print_subscripts, parse_subscripts},
    {"element", print_element, parse_element_item},
    {"dim", print_dim, parse_dim},
    {"redim", print_redim, parse_redim},
    {"for", print_for, parse_for},
    {"caseitems", print_caseitems, parse_caseitems},
    {"color", print_color, parse_color},
    {"locate", print_locate, parse_locate},
    {"randomize", print_randomize, parse_randomize},
    {"items", print_items, parse_items},
    {"call", print_call, parse_call},
    {"usercall", print_usercall, parse_usercall},
    {"usercallat", print_usercallat, parse_usercallat},
    {"callat", print_callat, parse_callat},
    {"varargs", print_varargs, parse_varargs},
    {"varargsat", print_varargsat, parse_varargsat},
    {"fill", print_fill, parse_fill},
    {"sort", print_sort, parse_sort},
    {"literal", print_literal_item, parse_literal},
    {"parameter", print_parameter, parse_parameter},
    {"function", print_function, parse_function},
    {"optexpr", print_optexpr, parse_optexpr},
    {"list", print_list, parse_list},
    {"arrayref", print_arrayref, parse_arrayref},
    {"varref", print_varref, parse_varref},
    {"variantref", print_variantref, parse_variantref},
    {"argassign", print_argassign, parse_argassign},
    {"structure", print_structure, parse_structure},
    {"structureelement", print_structureelement, parse_structureelement},
    {"structurecopy", print_structurecopy, parse_structurecopy},
    {"structureelementcopy", print_structureelementcopy, parse_structureelementcopy},
    {"structurefield", print_structurefield, parse_structurefield},
    {"structureelementfield", print_structureelementfield, parse_structureelementfield},
    {"structuresize", print_structuresize, parse_structuresize},
    {"structureelementaddress", print_structureelementaddress, parse_structureelementaddress},
    {"library", print_library, parse_library},
    {"libraryfunction", print_libraryfunction, parse_libraryfunction},
    {"dllcall", print_dllcall, parse_dllcall},
    {"object", print_object, parse_object},
    {"objectelement", print_objectelement, parse_objectelement},
    {"objectread", print_objectread, parse_objectread},
    {"objectelementread", print_objectelementread, parse_objectelementread},
    {"b", print_b, parse_b},
    {"objref", print_objref, parse_objref},
    {"objrefk", print_objrefk, parse_objrefk},
    {"objrefplain", print_objrefplain, parse_objrefplain},
    {"objlist", print_objlist, parse_objlist},
    {"picture", print_picture, parse_picture},
    {"arrayelement", print_arrayelement, parse_arrayelement},
    {"fieldblock", print_fieldblock, parse_fieldblock},
};

}

std::string_view structure_operand_layout(std::string_view name)
{
    // Tells which layout item reads an operand written as a structure name. s.N and s.N.KIND.F use
    // structurefield, sa.N.KIND.F uses structureelementfield, and any p.29 name uses parameter;
    // other shapes give an empty view.
    const auto split = split_structure_name(name);
    if (!split)
        return {};
    switch (split->base) {
    case StructureName::Base::Single:
        return split->part == StructureName::Part::Field || split->part == StructureName::Part::Whole
                   ? "structurefield"
                   : "";
    case StructureName::Base::Element: return split->part == StructureName::Part::Field ? "structureelementfield" : "";
    case StructureName::Base::Argument: return "parameter";
    }
    return {};
}

std::string_view object_operand_layout(std::string_view name)
{
    // The same for object names. KIND.N.MEMBER uses objectread, KIND.aN uses objectelementread
    // (with the member following as its own word), and p.KIND.SLOT.MEMBER uses parameter; a name
    // that lacks, or wrongly carries, a member part gives an empty view.
    const auto split = split_object_name(name);
    if (!split)
        return {};
    switch (split->base) {
    case ObjectName::Base::Index: return split->member.empty() ? "" : "objectread";
    case ObjectName::Base::Element: return split->member.empty() ? "objectelementread" : "";
    case ObjectName::Base::Parameter: return split->member.empty() ? "" : "parameter";
    }
    return {};
}

const LayoutItem* find_layout_item(std::string_view name)
{
    // A linear search with case-sensitive comparison; returns nullptr for unknown names.
    for (const LayoutItem& item : kItems)
        if (item.name == name)
            return &item;
    return nullptr;
}

std::vector<LayoutStep> layout_steps(std::string_view layout)
{
    std::vector<LayoutStep> steps;
    size_t at = 0;
    // Words are separated by any run of spaces, and each word becomes one step.
    while (at < layout.size()) {
        if (layout[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = layout.find(' ', at);
        if (end == std::string_view::npos)
            end = layout.size();
        const std::string_view word = layout.substr(at, end - at);
        at = end;
        // A word in single quotes is a literal keyword with the quotes removed and no item. Any
        // other word looks up an item and keeps its name even when none is found, so callers can
        // report it.
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'')
            steps.push_back(LayoutStep{nullptr, word.substr(1, word.size() - 2), {}});
        else
            steps.push_back(LayoutStep{find_layout_item(word), {}, word});
    }
    // "kind s16 subscripts" reads as one array element reference.
    for (size_t i = 0; i + 2 < steps.size(); ++i) {
        // The three steps are replaced by one element step, which prints the array number signed
        // and parses it through parse_element_into. For example, "kind s16 subscripts expr"
        // becomes element and expr.
        if (steps[i].name == "kind" && steps[i + 1].name == "s16" && steps[i + 2].name == "subscripts") {
            steps[i] = LayoutStep{find_layout_item("element"), {}, "element"};
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        steps.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        }
    }
    return steps;
}

void print_layout(Decoder& decoder, std::string_view layout, Words& words)
{
    // Literal words print as themselves. An unknown item name fails the decode, since there is no
    // way to know how many bytes it would take.
    for (const LayoutStep& step : layout_steps(layout)) {
        if (!step.word.empty())
            words.add(step.word);
        else if (step.item)
            step.item->print(decoder, words);
        else
            throw DecodeFailure{};
    }
}

void parse_layout(LineParser& parser, std::string_view layout, CodeBuffer& code)
{
    // Literal words must appear in the source exactly as written; an unknown item name fails with
    // a message naming it.
    for (const LayoutStep& step : layout_steps(layout)) {
        if (!step.word.empty())
            parser.expect(step.word);
        else if (step.item)
            step.item->parse(parser, code);
        else
            parser.fail("'" + std::string(step.name) + "' operands are not supported yet");
    }
}

const FunctionRow* find_function(int64_t number)
{
    // The first row with the number wins; returns nullptr when none matches.
    for (const FunctionRow& row : function_rows())
        if (row.number == number)
            return &row;
    return nullptr;
}

const FunctionRow* find_function(std::string_view name)
{
    // The name match ignores case, and the first match wins.
    for (const FunctionRow& row : function_rows())
        if (equals_ignoring_case(row.name, name))
            return &row;
    return nullptr;
}

std::string print_function_arguments(Decoder& decoder, const FunctionRow& row)
{
    std::vector<std::string> parts;
    // Each item becomes one comma-separated argument, except optexpr and list, whose expressions
    // are read here so each present one is a separate argument. Items that print nothing, such as
    // a b item with byte 0, are dropped.
    for (const LayoutStep& step : layout_steps(row.layout)) {
        if (!step.item)
            throw DecodeFailure{};
        if (step.name == "optexpr" || step.name == "list") {
            // Optional and repeated arguments: each present one is its own part.
            for (uint8_t marker = decoder.u8(); marker != 11; marker = decoder.u8()) {
                parts.push_back(marker_text(marker) + print_expression(decoder));
                // optexpr reads at most one marked expression; list keeps reading until 11.
                if (step.name == "optexpr")
                    break;
            }
        } else {
            std::string part = word_text(decoder, step.item->print);
            if (!part.empty())
                parts.push_back(std::move(part));
        }
    }
    return "(" + join(parts, ", ") + ")";
}

void parse_function_arguments(LineParser& parser, const FunctionRow& row, CodeBuffer& code)
{
    parser.expect("(");
    bool first = true;
    // The separator requires a comma before every argument except the first, tracked across all
    // steps.
    auto separator = [&] {
        if (!first)
            parser.expect(",");
        first = false;
    };
    for (const LayoutStep& step : layout_steps(row.layout)) {
        if (!step.item)
            parser.fail("'" + std::string(step.name) + "' arguments are not supported yet");
        // An absent optional argument is recognised only by a following ")"; it then writes 11
        // without consuming a separator. For example, with layout "expr optexpr", "(a)" writes a
        // and 11, while "(a, b)" writes a, marker 0 and b, which prints back as "(a, b)".
        if (step.name == "optexpr") {
            // One byte 11 when absent; a marker and the expression when present.
            if (parser.is(")")) {
                code.u8(11);
                continue;
            }
            separator();
            code.u8(parse_marker(parser, {11}));
            parse_expression(parser, code);
        } else if (step.name == "list") {
            // list takes marked expressions until ")", then writes 11.
            while (!parser.is(")")) {
                separator();
                code.u8(parse_marker(parser, {11}));
                parse_expression(parser, code);
            }
            code.u8(11);
        } else {
            separator();
            step.item->parse(parser, code);
        }
    }
    // The closing parenthesis is required after all steps.
    parser.expect(")");
}

}
