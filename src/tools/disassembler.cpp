// The disassembler: finds the chunk structure, sweeps every code region one
// statement at a time, names jump targets and subroutines, and prints each
// statement only after checking that the printed line assembles back to its
// bytes; anything else is listed as raw bytes.
#include "tools/disassembler.hpp"

#include "tools/layout.hpp"

#include <algorithm>
#include <optional>

namespace basalt {

namespace {

using namespace tools;

// Turns a payload back into assembler source that assembles to the same bytes. find_chunks splits
// the payload as the loader does, and sweep decodes each subroutine body and the main code one
// statement at a time, falling back to single raw bytes, while collecting jump targets. Lister
// makes labels of the targets that fall on statement starts, decodes each statement again with
// those names, and keeps its text only if reassembles_to gives back its exact bytes. Everything
// else goes out as .byte lines of at most kBytesPerLine bytes.
constexpr size_t kBytesPerLine = 16;

// A half-open byte range [begin, end) of the payload.
struct Region {
    size_t begin;
    size_t end;
    bool is_sub;
};

// main always runs from the end of the DATA area to the end of the payload.
struct ChunkLayout {
    std::vector<Region> subs; // bodies; the address is begin - 4
    std::vector<Region> resources;
    uint8_t final_tag = kDefaultFinalTag;
    size_t data_begin = 0;
    size_t data_end = 0;
    Region main{0, 0, false};
};

// Callers first check that four bytes remain at `at`.
uint32_t read_u32_at(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The chunks as the loader reads them; nullopt when the loader could not.
std::optional<ChunkLayout> find_chunks(const std::vector<uint8_t>& payload)
{
    ChunkLayout layout;
    const size_t size = payload.size();
    size_t at = 0;
    // Code chunks, then resource chunks, then one final block, in the order lay_out writes them.
    while (at < size && payload[at] == kCodeChunkTag) {
        // Fewer than five bytes cannot hold a tag and a length, and the check keeps the read at at
        // + 1 in range.
        if (size - at < 5)
            return std::nullopt;
        const uint64_t length = read_u32_at(payload, at + 1);
        // A code length counts its own four bytes, so it is at least 4 and may reach at most the
        // payload's end: at 0, length 14 gives body [5, 15) and the next chunk at 15.
        if (length < 4 || length > size - at - 1)
            return std::nullopt;
        layout.subs.push_back(Region{at + 5, at + 1 + static_cast<size_t>(length), true});
        at += 1 + static_cast<size_t>(length);
    }
    while (at < size && payload[at] == kResourceChunkTag) {
        if (size - at < 5)
            return std::nullopt;
        const uint64_t length = read_u32_at(payload, at + 1);
        // A resource length counts only the contents after the five header bytes.
        if (length > size - at - 5)
            return std::nullopt;
        layout.resources.push_back(Region{at + 5, at + 5 + static_cast<size_t>(length), false});
        at += 5 + static_cast<size_t>(length);
    }
    // The final block is required and its length has the code chunk's form; a payload of nine
    // bytes whose final length field reads 4 has an empty DATA area and main [5, 9).
    if (size - at < 5)
        return std::nullopt;
    const uint64_t length = read_u32_at(payload, at + 1);
    if (length < 4 || length > size - at - 1)
        return std::nullopt;
    layout.final_tag = payload[at];
    layout.data_begin = at + 5;
    layout.data_end = at + 1 + static_cast<size_t>(length);
    layout.main = Region{layout.data_end, size, false};
    return layout;
}

std::string hex_text(const std::vector<uint8_t>& payload, size_t begin, size_t end)
{
    // Each byte becomes two uppercase hex digits, high nibble first.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = begin; i < end; ++i) {
        text += kHex[payload[i] >> 4];
        text += kHex[payload[i] & 15];
    }
    return text;
}

// Hex strings are split over several lines for long chunks.
std::string hex_lines(const std::string& directive, const std::vector<uint8_t>& payload, size_t begin, size_t end)
{
    constexpr size_t kHexBytesPerLine = 32;
    std::string out;
    size_t at = begin;
    // Every line repeats the directive; repeated .databytes and .raw lines append their bytes, so
    // splitting keeps the content. An empty range still gives one line, with hex "".
    do {
        const size_t stop = std::min(end, at + kHexBytesPerLine);
        out += directive + " hex \"" + hex_text(payload, at, stop) + "\"\n";
        at = stop;
    } while (at < end);
    return out;
}

// One directive line whose hex strings of 32 bytes each follow one another: a
// name may be defined only once, so a resource cannot take several lines.
std::string hex_line(const std::string& directive, const std::vector<uint8_t>& payload, size_t begin, size_t end)
{
    constexpr size_t kHexBytesPerString = 32;
    std::string out = directive + " hex";
    size_t at = begin;
    // parse_hex joins consecutive strings, so they read back as one run; an empty range gives one
    // empty string, which meets parse_hex's need for at least one string.
    do {
        const size_t stop = std::min(end, at + kHexBytesPerString);
        out += " \"" + hex_text(payload, at, stop) + "\"";
        at = stop;
    } while (at < end);
    return out + "\n";
}

// Either a decoded statement or a single raw byte, covering length bytes from position.
struct Unit {
    size_t position;
    size_t length;
    std::string text; // empty: raw bytes
};

// Only subroutine addresses are named here; labels are added once the sweep has found the jump
// targets.
Naming naming_for(const ChunkLayout& layout)
{
    Naming naming;
    for (const Region& sub : layout.subs)
        naming.add_sub(static_cast<int64_t>(sub.begin) - 4);
    return naming;
}

// One statement at `position`; nullopt when its bytes do not decode within the
// region.
std::optional<Unit> decode_unit(const std::vector<uint8_t>& payload, size_t position, const Region& region,
                                const Naming& naming, std::vector<int64_t>* targets, bool verify)
{
    // The decoder stops at the region's end, so a statement cannot run into the next chunk.
    Decoder decoder(payload, position, region.end, naming);
    decoder.targets = targets;
    decoder.verify = verify;
    decoder.in_sub = region.is_sub;
    try {
        std::string text = print_statement(decoder);
        return Unit{position, decoder.position() - position, std::move(text)};
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

// A linear sweep: where a statement fails to decode, that byte becomes a raw unit and decoding
// resumes at the next byte.
std::vector<Unit> sweep(const std::vector<uint8_t>& payload, const Region& region, const Naming& naming,
                        std::vector<int64_t>& targets)
{
    std::vector<Unit> units;
    size_t at = region.begin;
    while (at < region.end) {
        // Targets are gathered per attempt and kept only when the statement decodes, so a failed
        // attempt adds no label.
        std::vector<int64_t> found;
        if (auto unit = decode_unit(payload, at, region, naming, &found, false)) {
            targets.insert(targets.end(), found.begin(), found.end());
            at += unit->length;
            units.push_back(std::move(*unit));
        } else {
            units.push_back(Unit{at, 1, {}});
            ++at;
        }
    }
    return units;
}

class Lister {
public:
    Lister(const std::vector<uint8_t>& payload, const ChunkLayout& layout) : m_payload(payload), m_layout(layout) {}

    std::string run()
    {
        m_naming = naming_for(m_layout);
        // Subroutine regions come before the main code, as in the payload.
        std::vector<Region> regions = m_layout.subs;
        regions.push_back(m_layout.main);
        std::vector<std::vector<Unit>> units;
        std::vector<int64_t> targets;
        for (const Region& region : regions)
            units.push_back(sweep(m_payload, region, m_naming, targets));

        // Labels go to jump targets where a statement starts or a region ends.
        std::vector<int64_t> starts;
        for (size_t r = 0; r < regions.size(); ++r) {
            for (const Unit& unit : units[r])
                starts.push_back(static_cast<int64_t>(unit.position));
            // A region's end counts too, so a jump just past the last statement gets a label,
            // printed after that region's last line.
            starts.push_back(static_cast<int64_t>(regions[r].end));
        }
        std::sort(starts.begin(), starts.end());
        // Targets inside a statement or outside every swept region get no label.
        for (int64_t target : targets)
            if (std::binary_search(starts.begin(), starts.end(), target))
                m_naming.add_label(target);

        for (size_t r = 0; r < regions.size(); ++r) {
            if (regions[r].is_sub) {
                // S<address> is the name naming_for gave the subroutine, so calls to it print the
                // same name.
                m_out += ".sub S" + std::to_string(regions[r].begin - 4) + "\n";
                print_units(units[r], regions[r]);
                m_out += ".end\n\n";
            } else {
                // Resources, the final tag and DATA are written just before .main; lay_out places
                // them by kind, so their place in the text does not change the payload.
                print_header();
                m_out += ".main\n";
                print_units(units[r], regions[r]);
            }
        }
        return m_out;
    }

private:
    void print_header()
    {
        // Resources are named R0, R1, ... in payload order, matching the indices the assembler
        // gives resource names in declaration order.
        for (size_t k = 0; k < m_layout.resources.size(); ++k) {
            const Region& resource = m_layout.resources[k];
            m_out += hex_line(".resource R" + std::to_string(k), m_payload, resource.begin, resource.end);
        }
        // Only a non-default tag needs .finaltag, since the assembler falls back to
        // kDefaultFinalTag.
        if (m_layout.final_tag != kDefaultFinalTag)
            m_out += ".finaltag " + std::to_string(m_layout.final_tag) + "\n";
        print_data();
    }

    // DATA items one per line; from the first item that does not decode on,
    // the rest of the area as bytes.
    void print_data()
    {
        const Region area{m_layout.data_begin, m_layout.data_end, false};
        size_t at = area.begin;
        while (at < area.end) {
            auto item = data_item(at, area);
            if (!item)
                break;
            m_out += ".data " + item->text + "\n";
            at += item->length;
        }
        // The rest goes to .databytes lines, which the assembler appends after the .data items
        // before them.
        if (at < area.end)
            m_out += hex_lines(".databytes", m_payload, at, area.end);
    }

    std::optional<Unit> data_item(size_t at, const Region& area)
    {
        Decoder decoder(m_payload, at, area.end, m_naming);
        std::string text;
        try {
            text = print_data_item(decoder);
        } catch (const DecodeFailure&) {
            return std::nullopt;
        }
        const size_t length = decoder.position() - at;
        // A data item is checked like a statement: as the .data line it is.
        if (!reassembles_to(text, parse_data_item, m_payload, at, at + length, m_naming))
            return std::nullopt;
        return Unit{at, length, text};
    }

    void print_units(const std::vector<Unit>& units, const Region& region)
    {
        std::vector<uint8_t> pending; // raw bytes waiting for their .byte line
        // Prints the pending bytes as one .byte line of decimal values, all within .byte's range.
        auto flush = [&] {
            if (pending.empty())
                return;
            m_out += "    .byte";
            for (uint8_t b : pending)
                m_out += " " + std::to_string(b);
            m_out += "\n";
            pending.clear();
        };
        for (const Unit& unit : units) {
            const bool labelled = m_naming.labels.count(static_cast<int64_t>(unit.position)) != 0;
            // A label must precede the first byte it names, so bytes pending from before it are
            // flushed first; a full line of kBytesPerLine bytes is flushed too.
            if (labelled || pending.size() >= kBytesPerLine)
                flush();
            if (labelled)
                m_out += "L" + std::to_string(unit.position) + ":\n";
            std::string text;
            if (!unit.text.empty()) {
                // Decoded again, now with labels named and verify on; the text is kept only if it
                // spans the same bytes and reassembles to exactly them, otherwise the bytes go out
                // raw.
                auto checked = decode_unit(m_payload, unit.position, region, m_naming, nullptr, true);
                if (checked && checked->length == unit.length &&
                    reassembles_to(checked->text, parse_statement, m_payload, unit.position,
                                   unit.position + unit.length, m_naming))
                    text = std::move(checked->text);
            }
            if (text.empty()) {
                for (size_t i = 0; i < unit.length; ++i) {
                    if (pending.size() >= kBytesPerLine)
                        flush();
                    pending.push_back(m_payload[unit.position + i]);
                }
                continue;
            }
            flush();
            m_out += "    " + text + "\n";
        }
        flush();
        // A label at the region's end goes after its last line, marking the first byte past the
        // region.
        if (m_naming.labels.count(static_cast<int64_t>(region.end)))
            m_out += "L" + std::to_string(region.end) + ":\n";
    }

    const std::vector<uint8_t>& m_payload;
    const ChunkLayout& m_layout;
    Naming m_naming;
    std::string m_out;
};

}

std::string disassemble(const std::vector<uint8_t>& payload)
{
    const auto layout = find_chunks(payload);
    if (!layout) {
        // The loader could not read this payload's chunks: list it whole.
        if (payload.empty())
            return ".raw hex \"\"\n";
        return "# the chunk structure of this payload is broken; it is listed whole\n" +
               hex_lines(".raw", payload, 0, payload.size());
    }
    return Lister(payload, *layout).run();
}

std::string describe_statement(const std::vector<uint8_t>& payload, size_t position)
{
    const auto layout = find_chunks(payload);
    // Without a readable layout, or for a position in a resource or the DATA area, the whole
    // payload is the region.
    Region region{0, payload.size(), false};
    Naming naming;
    if (layout) {
        naming = naming_for(*layout);
        for (const Region& sub : layout->subs)
            if (position >= sub.begin && position < sub.end)
                region = sub;
        // A position at or past main's start lies in the main code, which runs to the payload's
        // end.
        if (position >= layout->main.begin)
            region = layout->main;
    }
    if (position >= payload.size())
        return "(end of the payload)";
    // Decoded without verification or labels, since only subroutines are named here; a byte that
    // does not start a statement is shown as .byte.
    if (auto unit = decode_unit(payload, position, region, naming, nullptr, false))
        return unit->text;
    return ".byte " + std::to_string(payload[position]);
}

}
