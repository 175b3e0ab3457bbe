// Statements by the statement rows: MNEMONIC OPERANDS. A mnemonic shared by
// several rows tries them in table order; the first whose layout reads the
// whole line wins. Also the position fixups and the re-assembly check that
// every listed line passes.
#include "tools/layout.hpp"

#include "exec/statement_table.hpp"
#include "tools/assembler.hpp"

#include <limits>

namespace basalt::tools {

namespace {

// A linear search that returns the first row with the code, or nullptr.
const StatementRow* find_row(std::span<const StatementRow> rows, uint8_t code)
{
    for (const StatementRow& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

struct Candidate {
    const StatementRow* row;
    // Group rows are encoded as byte 0 followed by their own code.
    bool in_group; // a sub-opcode of opcode 0
};

}

std::string print_statement(Decoder& d)
{
    const uint8_t opcode = d.u8();
    const StatementRow* row = nullptr;
    // After opcode 0 the next byte is tried as a group sub-opcode and is consumed only if a group
    // row has that code. Otherwise an opcode row with code 0, if there is one, decodes from that
    // byte.
    if (opcode == 0) {
        row = find_row(group_rows(), d.peek_u8());
        if (row)
            d.u8();
    }
    if (!row)
        row = find_row(opcode_rows(), opcode);
    if (!row)
        throw DecodeFailure{};
    Words words;
    words.add(row->name);
    print_layout(d, row->layout, words);
    return words.text();
}

void parse_statement(LineParser& p, CodeBuffer& c)
{
    const Token& mnemonic = p.peek();
    if (mnemonic.type != TokenType::Identifier)
        p.fail_expected("a statement");
    // Opcode rows are collected before group rows, and candidates are tried in that order.
    std::vector<Candidate> candidates;
    for (const StatementRow& row : opcode_rows())
        if (equals_ignoring_case(row.name, mnemonic.text))
            candidates.push_back({&row, false});
    for (const StatementRow& row : group_rows())
        if (equals_ignoring_case(row.name, mnemonic.text))
            candidates.push_back({&row, true});
    if (candidates.empty())
        p.fail("unknown statement '" + mnemonic.text + "'");

    const size_t start = p.mark();
    std::optional<AssemblyError> best;
    size_t best_reach = 0;
    for (const Candidate& candidate : candidates) {
        // start + 1 skips the mnemonic. Each try builds into its own CodeBuffer, so a failed try
        // leaves c unchanged.
        p.reset(start + 1);
        CodeBuffer code;
        if (candidate.in_group)
            code.u8(0);
        code.u8(candidate.row->code);
        try {
            parse_layout(p, candidate.row->layout, code);
            p.expect_end();
            c.append(code);
            return;
        } catch (const AssemblyError& error) {
            // The error kept is the one whose try left the cursor furthest along. Because the test
            // is strict, a tie keeps the earlier candidate's error.
            if (!best || p.mark() > best_reach) {
                best = error;
                best_reach = p.mark();
            }
        }
    }
    // best is always set here, because candidates is not empty and the first failure always stores
    // its error.
    throw *best;
}

// A fixup with a name takes its target from lookup; one without a name uses its stored target.
// Relative values count from the end of the 4-byte field: with base 100, offset 10 and target 50,
// the field gets 50 - 114 = -64.
void resolve_fixups(CodeBuffer& buffer, int64_t base,
                    const std::function<std::optional<int64_t>(const std::string&)>& lookup)
{
    for (const Fixup& fixup : buffer.fixups) {
        int64_t target = fixup.target;
        if (!fixup.name.empty()) {
            auto found = lookup(fixup.name);
            if (!found)
                throw AssemblyError(fixup.line, "unknown label or subroutine '" + fixup.name + "'");
            target = *found;
        }
        int64_t value = target;
        if (fixup.kind == FixupKind::Relative) {
            value = target - (base + static_cast<int64_t>(fixup.offset) + 4);
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
                throw AssemblyError(fixup.line, "jump to position " + std::to_string(target) + " is out of range");
        } else if (value < 0 || value > std::numeric_limits<uint32_t>::max()) {
            throw AssemblyError(fixup.line, "address " + std::to_string(target) + " does not fit 32 bits");
        }
        // A negative relative value goes through uint64 into its two's-complement 32 bits. The
        // memcpy stores the field in host byte order.
        const auto field = static_cast<uint32_t>(static_cast<uint64_t>(value));
        std::memcpy(buffer.bytes.data() + fixup.offset, &field, 4);
    }
}

// Checks that printed text parses back to exactly payload[begin, end); the caller must keep begin
// <= end <= payload.size(). Fixups are resolved with begin as their base, and only Sub and Label
// symbols resolve. Any AssemblyError counts as a mismatch.
bool reassembles_to(std::string_view text, ParseRoutine parse, const std::vector<uint8_t>& payload, size_t begin,
                    size_t end, const Naming& naming)
{
    try {
        LineParser parser(tokenize(text, 0), 0, naming.symbols);
        CodeBuffer code;
        parse(parser, code);
        if (!parser.at_end())
            return false;
        resolve_fixups(code, static_cast<int64_t>(begin), [&](const std::string& name) -> std::optional<int64_t> {
            const Symbol* symbol = naming.symbols.find(name);
            if (!symbol || (symbol->kind != Symbol::Kind::Sub && symbol->kind != Symbol::Kind::Label))
                return std::nullopt;
            return symbol->value;
        });
        // The sizes are compared first, so std::equal reads only end - begin bytes of payload.
        return code.bytes.size() == end - begin &&
               std::equal(code.bytes.begin(), code.bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(begin));
    } catch (const AssemblyError&) {
        return false;
    }
}

void parse_data_item(LineParser& p, CodeBuffer& c)
{
    constexpr uint8_t kRawTextItem = 2;
    // A string followed by ',' or by the end of the line is a text item: byte 2, a 16-bit length,
    // then the raw bytes. A string that starts a longer expression goes to the expression path
    // instead.
    if (p.peek().type == TokenType::String && (p.is(",", 1) || p.peek(1).type == TokenType::End)) {
        const std::string& text = p.next().text;
        // The limit matches print_data_item, which reads the length as signed 16 bits and rejects
        // negative lengths.
        if (text.size() > 32767)
            p.fail("a DATA text item holds at most 32767 bytes");
        c.u8(kRawTextItem);
        c.u16(static_cast<uint16_t>(text.size()));
        c.bytes.insert(c.bytes.end(), text.begin(), text.end());
        return;
    }
    const size_t at = p.mark();
    auto separator = p.modifier("marker", 0, 255);
    // Separator 2 is refused because the printer would read it back as a text item. The cursor is
    // reset so that the message points at "marker".
    if (separator == kRawTextItem) {
        p.reset(at);
        p.fail_expected("a separator other than 2 (the byte of text items)");
    }
    // "expr" explicitly sets separator 0, so that an expression may begin with a string or with
    // one of these words.
    if (!separator && p.accept("expr"))
        separator = 0;
    c.u8(static_cast<uint8_t>(separator.value_or(0)));
    parse_expression(p, c);
}

std::string print_data_item(Decoder& d)
{
    const uint8_t separator = d.u8();
    // Mirrors parse_data_item: separator 2 is followed by a signed 16-bit length and that many raw
    // bytes.
    if (separator == 2) {
        const int16_t length = d.s16();
        if (length < 0)
            throw DecodeFailure{};
        return quote_string(d.bytes(static_cast<size_t>(length)));
    }
    std::string text = print_expression(d);
    if (separator != 0)
        return "marker(" + std::to_string(separator) + ") " + text;
    // A lone string would read as a text item, and the two words as modifiers.
    if (text.starts_with("\"") || text.starts_with("expr") || text.starts_with("marker"))
        return "expr " + text;
    return text;
}

// A known label prints as "L" plus its position and any other target as "@" plus it. add_label
// registers the L name as a Label symbol, so "L12" parses back to position 12.
std::string Naming::jump(int64_t target) const { return (labels.count(target) ? "L" : "@") + std::to_string(target); }

std::string Naming::address(int64_t address) const
{
    return (subs.count(address) ? "S" : "@") + std::to_string(address);
}

// The address is recorded both for address() and as a Sub symbol, so a printed "S..." name
// resolves in reassembles_to.
void Naming::add_sub(int64_t address)
{
    subs.insert(address);
    symbols.set("S" + std::to_string(address), Symbol{Symbol::Kind::Sub, address, 0});
}

void Naming::add_label(int64_t position)
{
    labels.insert(position);
    symbols.set("L" + std::to_string(position), Symbol{Symbol::Kind::Label, position, 0});
}

}
