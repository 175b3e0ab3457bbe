// The assembler: reads the source line by line into sections (subroutines,
// resources, the DATA area, the main code), then lays the payload out in the
// order the loader needs and fills in labels and subroutine addresses.
#include "tools/assembler.hpp"

#include "loader/file_access.hpp"
#include "tools/layout.hpp"

#include <iterator>
#include <map>
#include <optional>

namespace basalt {

namespace {

using namespace tools;

// Assembles source text into a payload in two passes over the tokenized lines. The first pass
// defines constants, variable aliases, subroutine names and resource names, so any line may use
// them. The second records labels and emits bytes into the open subroutine's buffer, the main
// buffer, the DATA buffer or the resource list. Labels and subroutine names are left as fixups,
// because no address is known until every section's size is. lay_out then computes each chunk's
// position, resolves the fixups against those positions and joins the chunks in the order the
// loader reads them.
struct SourceLine {
    int number;
    std::vector<Token> tokens;
};

// A directive is an identifier of at least two characters that starts with '.', so a lone '.' is
// not one.
bool is_directive(const Token& token)
{
    return token.type == TokenType::Identifier && token.text.size() > 1 && token.text[0] == '.';
}

// hex "52 49 46 46" ...: bytes written as hex digits in one or more strings.
std::vector<uint8_t> parse_hex(LineParser& p)
{
    p.expect("hex");
    // At least one string must follow; consecutive strings are joined, so a long run can be split
    // over several strings on one line.
    if (p.peek().type != TokenType::String)
        p.fail_expected("a string of hex digits");
    std::string digits;
    while (p.peek().type == TokenType::String) {
        for (char c : p.next().text) {
            // Spaces and tabs inside a string are skipped, so "52 49" and "5249" give the same
            // bytes; any other non-hex character fails the line.
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (c != ' ' && c != '\t')
                p.fail(std::string("expected hex digits, found '") + c + "'");
        }
    }
    // Digits are counted across all strings, so a pair may be split between two strings: "5" "2"
    // gives the single byte 0x52.
    if (digits.size() % 2)
        p.fail("hex digits come in pairs; found an odd count of " + std::to_string(digits.size()));
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Accepts any identifier that is not a directive; whether the name is already taken is checked by
// define.
std::string expect_name(LineParser& p, std::string_view what)
{
    if (p.peek().type != TokenType::Identifier || is_directive(p.peek()))
        p.fail_expected(what);
    return p.next().text;
}

// Each object serves one run: split_lines appends to m_lines and define rejects names seen before,
// so a second run on the same object would meet every name as a duplicate.
class Assembler {
public:
    explicit Assembler(std::string base_dir) : m_base_dir(std::move(base_dir)) {}

    std::vector<uint8_t> run(std::string_view source)
    {
        split_lines(source);
        // The declaring pass covers every line before any line is assembled, which lets a
        // statement refer to a constant, alias, subroutine or resource defined further down.
        for (SourceLine& line : m_lines)
            declare_names(line);
        for (SourceLine& line : m_lines)
            assemble_line(line);
        // A .sub still open at the end of the source is reported at the line of that .sub.
        if (m_open_sub >= 0)
            throw AssemblyError(m_subs[static_cast<size_t>(m_open_sub)].line,
                                "subroutine '" + m_subs[static_cast<size_t>(m_open_sub)].name + "' has no .end");
        return lay_out();
    }

private:
    // line is the .sub line, used for errors about this subroutine, including its chunk length in
    // lay_out.
    struct Sub {
        std::string name;
        CodeBuffer code;
        int line;
    };
    // offset is the size of the section's buffer when the label was read; lay_out adds the
    // section's payload position to it.
    struct LabelPlace {
        int section; // subroutine index, or -1 for the main code
        size_t offset;
    };

    void split_lines(std::string_view source)
    {
        int number = 0;
        while (!source.empty() || number == 0) {
            ++number;
            const size_t end = source.find('\n');
            const std::string_view text = source.substr(0, end);
            m_lines.push_back(SourceLine{number, tokenize(text, number)});
            if (end == std::string_view::npos)
                break;
            source.remove_prefix(end + 1);
        }
    }

    void define(LineParser& p, const std::string& name, const Symbol& symbol)
    {
        // A name must be unique across symbols and labels together; no label exists yet during the
        // declaring pass, so a label that clashes with a declared name is caught in assemble_line.
        if (m_symbols.find(name) || m_labels.count(name))
            p.fail("name '" + name + "' is already defined");
        m_symbols.add(name, symbol);
    }

    // The names that lines may use before the line that defines them.
    void declare_names(const SourceLine& line)
    {
        // Only lines whose first token is a directive are read here; a line that starts with a
        // label is left to assemble_line.
        if (line.tokens.empty() || !is_directive(line.tokens[0]))
            return;
        const std::string directive = lower_case(line.tokens[0].text);
        LineParser p(line.tokens, line.number, m_symbols);
        p.next();
        if (directive == ".const") {
            const std::string name = expect_name(p, "a constant name");
            const int64_t value = p.integer(-(int64_t{1} << 53), int64_t{1} << 53, "a whole number");
            p.expect_end();
            define(p, name, Symbol{Symbol::Kind::Constant, value, 0});
        } else if (directive == ".global" || directive == ".local") {
            const std::string name = expect_name(p, "a variable name");
            std::optional<uint8_t> kind;
            // The kind is a VarKind name when kind_from_name knows the identifier; otherwise it
            // must be a number from 0 to 255.
            if (p.peek().type == TokenType::Identifier)
                kind = kind_from_name(p.peek().text);
            if (kind)
                p.next();
            else
                kind = static_cast<uint8_t>(p.integer(0, 255, "a kind"));
            // The index range admits both signed and unsigned 16-bit values.
            const int64_t index = p.integer(-32768, 65535, "an index");
            p.expect_end();
            define(p, name, Symbol{directive == ".global" ? Symbol::Kind::Global : Symbol::Kind::Local, index, *kind});
        } else if (directive == ".sub") {
            // A subroutine's symbol carries no address; lay_out finds subroutines by name in
            // m_subs instead.
            define(p, expect_name(p, "a subroutine name"), Symbol{Symbol::Kind::Sub, 0, 0});
        } else if (directive == ".resource") {
            // Resource names are numbered 0, 1, 2, ... in line order, the same order in which
            // directive appends their contents to m_resources, so the constant is the resource's
            // index.
            define(p, expect_name(p, "a resource name"),
                   Symbol{Symbol::Kind::Constant, static_cast<int64_t>(m_resource_names++), 0});
        }
    }

    CodeBuffer& section() { return m_open_sub >= 0 ? m_subs[static_cast<size_t>(m_open_sub)].code : m_main; }

    void assemble_line(const SourceLine& line)
    {
        LineParser p(line.tokens, line.number, m_symbols);
        // Any number of "name:" prefixes may precede the statement; each records the section and
        // the offset of the next byte written there, so a label alone on a line marks the first
        // byte of the following code in that section.
        while (p.peek().type == TokenType::Identifier && !is_directive(p.peek()) && p.is(":", 1)) {
            const std::string name = p.next().text;
            if (m_symbols.find(name) || m_labels.count(name))
                p.fail("name '" + name + "' is already defined");
            m_labels[name] = LabelPlace{m_open_sub, section().bytes.size()};
            p.next();
        }
        // A line holding only labels, or nothing at all, emits nothing.
        if (p.at_end())
            return;
        if (is_directive(p.peek()))
            directive(p);
        else
            parse_statement(p, section());
    }

    void directive(LineParser& p)
    {
        const std::string name = lower_case(p.next().text);
        // These return before expect_end because declare_names has already read and checked the
        // whole line.
        if (name == ".const" || name == ".global" || name == ".local") {
            return; // read by declare_names
        } else if (name == ".sub") {
            if (m_open_sub >= 0)
                p.fail("'.sub' inside subroutine '" + m_subs[static_cast<size_t>(m_open_sub)].name +
                       "': close it with .end first");
            // The name was defined by declare_names; here the subroutine gets its buffer and
            // becomes the section that following code goes to.
            m_subs.push_back(Sub{expect_name(p, "a subroutine name"), {}, p.line()});
            m_open_sub = static_cast<int>(m_subs.size()) - 1;
        } else if (name == ".end") {
            if (m_open_sub < 0)
                p.fail("'.end' without an open '.sub'");
            m_open_sub = -1;
        } else if (name == ".main") {
            if (m_open_sub >= 0)
                p.fail("'.main' inside subroutine '" + m_subs[static_cast<size_t>(m_open_sub)].name +
                       "': close it with .end first");
        } else if (name == ".resource") {
            // The name was defined in the declaring pass and is only skipped here; a string names
            // a file, anything else must be hex.
            expect_name(p, "a resource name");
            if (p.peek().type == TokenType::String) {
                m_resources.push_back(read_file(p, p.next().text));
            } else {
                m_resources.push_back(parse_hex(p));
            }
        } else if (name == ".finaltag") {
            if (m_final_tag)
                p.fail("'.finaltag' is given twice");
            m_final_tag = static_cast<uint8_t>(p.integer(0, 255, "a tag byte"));
            m_final_tag_line = p.line();
        } else if (name == ".data") {
            data_items(p);
        } else if (name == ".databytes") {
            const std::vector<uint8_t> bytes = parse_hex(p);
            m_data.bytes.insert(m_data.bytes.end(), bytes.begin(), bytes.end());
        } else if (name == ".raw") {
            const std::vector<uint8_t> bytes = parse_hex(p);
            m_raw.insert(m_raw.end(), bytes.begin(), bytes.end());
            // Every .raw line's bytes are appended, but only the first line number is kept for the
            // error in lay_out.
            if (!m_raw_line)
                m_raw_line = p.line();
        } else if (name == ".byte" || name == ".u16" || name == ".s16" || name == ".u32") {
            raw_values(p, name);
        } else if (name == ".jump" || name == ".addr") {
            find_layout_item(name == ".jump" ? "jump" : "addr")->parse(p, section());
        } else if (name == ".expr") {
            parse_expression(p, section());
        } else {
            p.fail("unknown directive '" + name + "'");
        }
        p.expect_end();
    }

    void raw_values(LineParser& p, const std::string& name)
    {
        CodeBuffer& code = section();
        // At least one value is required, and the comma between values is optional. Negative
        // values are stored in two's complement: .byte -1 writes 255, and .s16 shares .u16's
        // range.
        do {
            if (name == ".byte")
                code.u8(static_cast<uint8_t>(p.integer(-128, 255, "a byte")));
            else if (name == ".u32")
                code.u32(static_cast<uint32_t>(p.integer(-(int64_t{1} << 31), 0xFFFFFFFF, "a 32-bit number")));
            else
                code.u16(static_cast<uint16_t>(p.integer(-32768, 65535, "a 16-bit number")));
            p.accept(",");
        } while (!p.at_end());
    }

    void data_items(LineParser& p)
    {
        do
            parse_data_item(p, m_data);
        while (p.accept(","));
    }

    std::vector<uint8_t> read_file(LineParser& p, const std::string& file)
    {
        std::string path = file;
        // Paths starting with '/', and every path when base_dir is empty, are used as written;
        // otherwise base "res" and file "a.bin" give "res/a.bin".
        if (!m_base_dir.empty() && !file.starts_with('/'))
            path = m_base_dir + (m_base_dir.ends_with('/') ? "" : "/") + file;
        std::optional<std::vector<uint8_t>> bytes = read_whole_file(path);
        if (!bytes)
            p.fail("cannot read resource file '" + path + "'");
        return std::move(*bytes);
    }

    std::vector<uint8_t> lay_out()
    {
        // Anything that adds bytes, a label, a subroutine, a resource or a final tag counts as a
        // program; .const, .global and .local do not, so they may accompany .raw.
        const bool has_program = !m_subs.empty() || !m_resources.empty() || !m_data.bytes.empty() ||
                                 !m_main.bytes.empty() || m_final_tag || !m_labels.empty();
        if (m_raw_line) {
            if (has_program)
                throw AssemblyError(m_raw_line, "'.raw' gives the whole payload and cannot be combined with code");
            return m_raw;
        }
        const uint8_t final_tag = m_final_tag.value_or(kDefaultFinalTag);
        // The loader reads code chunks, then resource chunks, then the final block, so a final tag
        // equal to the resource tag would be read as a resource, and one equal to the code tag as
        // a code chunk unless a resource chunk ends the code loop first.
        if (final_tag == kResourceChunkTag || (final_tag == kCodeChunkTag && m_resources.empty()))
            throw AssemblyError(m_final_tag_line, "final tag " + std::to_string(final_tag) +
                                                      " would be read as a chunk tag" +
                                                      (final_tag == kCodeChunkTag ? " when there is no resource" : ""));

        std::vector<int64_t> sub_addresses;
        int64_t position = 0;
        // A chunk is a tag byte, a u32 length and its contents. A subroutine's address is the
        // position of its length field, one past the tag, and its body starts four bytes later: a
        // first subroutine of 10 bytes has address 1, body 5 to 15, and the next chunk at 15.
        for (const Sub& sub : m_subs) {
            sub_addresses.push_back(position + 1);
            position += 5 + static_cast<int64_t>(sub.code.bytes.size());
        }
        for (const auto& resource : m_resources)
            position += 5 + static_cast<int64_t>(resource.size());
        // The final block's header is five bytes; the DATA area follows it and the main code
        // follows the DATA area.
        const int64_t data_start = position + 5;
        const int64_t main_start = data_start + static_cast<int64_t>(m_data.bytes.size());

        // A label's position is its section's payload start plus its offset; a subroutine name
        // gives the subroutine's address, not its body.
        auto lookup = [&](const std::string& name) -> std::optional<int64_t> {
            if (auto label = m_labels.find(name); label != m_labels.end()) {
                const LabelPlace& place = label->second;
                const int64_t base =
                    place.section < 0 ? main_start : sub_addresses[static_cast<size_t>(place.section)] + 4;
                return base + static_cast<int64_t>(place.offset);
            }
            for (size_t i = 0; i < m_subs.size(); ++i)
                if (m_subs[i].name == name)
                    return sub_addresses[i];
            return std::nullopt;
        };

        std::vector<uint8_t> payload;
        // Lengths are written little-endian one byte at a time; resource and final-block lengths
        // report line number 0 on overflow.
        auto put_u32 = [&](uint64_t value, int line) {
            if (value > 0xFFFFFFFF)
                throw AssemblyError(line, "a chunk longer than 4 GiB");
            for (int i = 0; i < 4; ++i)
                payload.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        for (size_t i = 0; i < m_subs.size(); ++i) {
            // Each buffer's fixups are resolved with the payload position of its first byte, which
            // relative jumps need to measure from the right place.
            resolve_fixups(m_subs[i].code, sub_addresses[i] + 4, lookup);
            payload.push_back(kCodeChunkTag);
            // A code chunk's length counts its own four length bytes plus the body, while a
            // resource chunk's length counts only its contents; find_chunks reads both the same
            // way.
            put_u32(m_subs[i].code.bytes.size() + 4, m_subs[i].line);
            payload.insert(payload.end(), m_subs[i].code.bytes.begin(), m_subs[i].code.bytes.end());
        }
        for (const auto& resource : m_resources) {
            payload.push_back(kResourceChunkTag);
            put_u32(resource.size(), 0);
            payload.insert(payload.end(), resource.begin(), resource.end());
        }
        resolve_fixups(m_data, data_start, lookup);
        resolve_fixups(m_main, main_start, lookup);
        payload.push_back(final_tag);
        // The final block's length covers its length field and the DATA area but not the main
        // code, which runs to the end of the payload.
        put_u32(m_data.bytes.size() + 4, 0);
        payload.insert(payload.end(), m_data.bytes.begin(), m_data.bytes.end());
        payload.insert(payload.end(), m_main.bytes.begin(), m_main.bytes.end());
        return payload;
    }

    std::string m_base_dir;
    std::vector<SourceLine> m_lines;
    SymbolTable m_symbols;
    std::map<std::string, LabelPlace> m_labels;
    std::vector<Sub> m_subs;
    // -1 while no .sub is open.
    int m_open_sub = -1;
    // Counts resources during the declaring pass, giving each name its index.
    size_t m_resource_names = 0;
    std::vector<std::vector<uint8_t>> m_resources;
    CodeBuffer m_main;
    CodeBuffer m_data;
    // Set by .finaltag; without it lay_out uses kDefaultFinalTag, and m_final_tag_line stays 0.
    std::optional<uint8_t> m_final_tag;
    int m_final_tag_line = 0;
    std::vector<uint8_t> m_raw;
    // 0 means no .raw line was read, since line numbers start at 1.
    int m_raw_line = 0;
};

}

std::vector<uint8_t> assemble(std::string_view source, const std::string& base_dir)
{
    // A fresh Assembler per call, so no names or buffers carry over between sources.
    return Assembler(base_dir).run(source);
}

}
