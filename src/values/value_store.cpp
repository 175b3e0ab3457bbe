/*
 * Implements the out-of-line parts of the typed stores: the run-time errors for negative indexes
 * and undeclared items, store growth, the Single overflow fault, and the conversions for
 * fixed-length strings and Variants. A Variant carries a subtype tag, and both reads dispatch on
 * it: Integer and Extended are converted directly, and every other subtype goes through its text.
 * Writing a number into a Variant picks Integer or Extended and empties the text, while writing a
 * string sets the String subtype.
 */
#include "values/value_store.hpp"

#include "values/number_format.hpp"

namespace basalt {

void raise_negative_index(long index)
{
    throw RuntimeError("index " + std::to_string(index) + " lies before the start of its store");
}

void raise_missing_item(const char* store, long index)
{
    throw RuntimeError(std::string(store) + " " + std::to_string(index) + " does not exist (never declared)");
}

void grow_store(ByteStore& store, size_t size) { store.resize(size); }

void raise_single_overflow(double x) { raise_float_fault(x, 0, HUGE_VAL, "conversion to Single"); }

void store_fixed(TFixString& target, const std::string& text)
{
    // A zero or negative declared length stores nothing; otherwise the text is cut to the length,
    // e.g. length 3 with "hello" stores "hel".
    const size_t length = target.length > 0 ? static_cast<size_t>(target.length) : 0;
    target.value.assign(text, 0, std::min(length, text.size()));
}

void assign_variant_number(Variant& target, double x)
{
    // Whole values become Integer through trunc32, e.g. 5.0, while 2.5 stays Extended; the text is
    // cleared so a string left by an earlier String subtype does not linger.
    if (x == std::trunc(x)) {
        target.subtype = Variant::Integer;
        target.integer = trunc32(x);
    } else {
        target.subtype = Variant::Extended;
        target.extended = x;
    }
    target.text.clear();
}

void assign_variant_string(Variant& target, const std::string& text)
{
    target.subtype = Variant::String;
    target.text = text;
}

int32_t fixed_length(const RuntimeState& state, double value)
{
    const int32_t length = trunc32(value);
    // Only positive lengths are checked against store_limit; zero or negative lengths are returned
    // unchanged.
    if (length > 0 && static_cast<uint64_t>(length) > state.store_limit) [[unlikely]]
        throw RuntimeError("fixed-length string of " + std::to_string(length) + " characters is too long");
    return length;
}

void read_fixed(const TFixString& source, std::string& out)
{
    out = source.value;
    // Stored text shorter than the declared length is padded on read, e.g. "ab" of length 4 reads
    // as "ab" followed by two spaces; longer text is returned as stored.
    if (source.length > 0 && out.size() < static_cast<size_t>(source.length))
        out.append(static_cast<size_t>(source.length) - out.size(), ' ');
}

double variant_number(const Variant& v, char separator)
{
    switch (v.subtype) {
    case Variant::Integer: return v.integer;
    case Variant::Extended: return static_cast<double>(v.extended);
    // Any other subtype is parsed from its text using the given decimal separator.
    default: return scan_number(v.text, separator);
    }
}

void variant_text(const Variant& v, char separator, std::string& out)
{
    switch (v.subtype) {
    case Variant::Integer: out = std::to_string(v.integer); break;
    // Extended values are formatted with 15 significant digits and the given separator.
    case Variant::Extended: out = format_general(static_cast<double>(v.extended), 15, separator); break;
    default: out = v.text; break;
    }
}

}
