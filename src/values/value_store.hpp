// Reading and storing values in the typed stores: conversion on store (integer
// kinds truncate and wrap in their width), the Variant rules and fixed-length
// strings. Used by assignments, FOR/NEXT and the expression operands alike.
#pragma once

#include "values/hot_inline.hpp"
#include "values/numeric.hpp"
#include "loader/runtime_state.hpp"

#include <cstring>
#include <string>

namespace basalt {

[[noreturn]] void raise_negative_index(long index);
[[noreturn]] void raise_missing_item(const char* store, long index);

// Byte position of a value in a numeric store; negative indexes are errors.
inline size_t value_position(long index, uint8_t kind)
{
    if (index < 0) [[unlikely]]
        raise_negative_index(index);
    return static_cast<size_t>(index) * kKindWidth[kind];
}

// The value at a byte position of a numeric store, widened to a double. A read
// past the end of the store gives 0.
[[gnu::always_inline]] inline double load_at(const ByteStore& store, uint8_t kind, size_t position)
{
    if (position + kKindWidth[kind] > store.size()) [[unlikely]]
        return 0;
    const uint8_t* p = store.data() + position;
    switch (kind) {
    case KindByte: return *p;
    case KindShort: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case KindWord: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case KindInteger:
    case KindLong: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case KindSingle: { float v; std::memcpy(&v, p, 4); return v; }
    case KindDouble: { double v; std::memcpy(&v, p, 8); return v; }
    }
    return 0;
}

[[noreturn]] void raise_single_overflow(double x);
// Out of line so that the stores stay small enough to inline.
[[gnu::noinline]] void grow_store(ByteStore& store, size_t size);

template <typename T>
BASALT_HOT_INLINE void put(ByteStore& store, size_t position, T value)
{
    if (position + sizeof(T) > store.size()) [[unlikely]]
        grow_store(store, position + sizeof(T));
    std::memcpy(store.data() + position, &value, sizeof(T)); // little-endian host
}

// Stores at a byte position with the conversion of the kind: Trunc and wrap for
// the integer kinds, single precision for Single. A write past the end extends
// the store with zeros. Each kind writes with its own width so that the next
// read of the value is served straight from the store buffer.
[[gnu::always_inline]] inline void store_at(ByteStore& store, uint8_t kind, size_t position, double x)
{
    switch (kind) {
    case KindByte: put(store, position, static_cast<uint8_t>(trunc32(x))); break;
    case KindShort:
    case KindWord: put(store, position, static_cast<uint16_t>(trunc32(x))); break;
    case KindInteger:
    case KindLong: put(store, position, trunc32(x)); break;
    case KindSingle: {
        const float f = static_cast<float>(x);
        if (std::isinf(f) && std::isfinite(x)) [[unlikely]]
            raise_single_overflow(x);
        put(store, position, f);
        break;
    }
    case KindDouble: put(store, position, x); break;
    }
}

// store_at of a whole number of at most 2^53 in magnitude, without the
// conversion from a double.
[[gnu::always_inline]] inline void store_whole(ByteStore& store, uint8_t kind, size_t position, int64_t x)
{
    if (kind == KindDouble) {
        put(store, position, static_cast<double>(x));
        return;
    }
    if (kind == KindSingle) {
        put(store, position, static_cast<float>(static_cast<double>(x)));
        return;
    }
    if (x < INT32_MIN || x > INT32_MAX) [[unlikely]]
        raise_out_of_range(static_cast<double>(x));
    switch (kind) {
    case KindByte: put(store, position, static_cast<uint8_t>(x)); break;
    case KindShort:
    case KindWord: put(store, position, static_cast<uint16_t>(x)); break;
    default: put(store, position, static_cast<int32_t>(x)); break;
    }
}

// The scalar stores of one scope: the globals, or the locals of the running
// call's frame (which have no variants).
struct ScalarStores {
    std::array<ByteStore, 8>& numbers;
    std::vector<std::string>& strings;
    std::vector<TFixString>& fixed;
    std::vector<Variant>* variants;

    static ScalarStores globals(RuntimeState& state)
    {
        return {state.number_vars, state.string_vars, state.fixed_string_vars, &state.variants};
    }
    static ScalarStores locals(Frame& frame) { return {frame.numbers, frame.strings, frame.fixed_strings, nullptr}; }

    // The item of a list store; a variable never declared is a run-time error.
    template <typename Item>
    static Item& item(std::vector<Item>& list, long index, const char* what)
    {
        if (index < 0) [[unlikely]]
            raise_negative_index(index);
        if (static_cast<size_t>(index) >= list.size()) [[unlikely]]
            raise_missing_item(what, index);
        return list[static_cast<size_t>(index)];
    }
    std::string& string_at(long index) { return item(strings, index, "string variable"); }
    TFixString& fixed_at(long index) { return item(fixed, index, "fixed-length string variable"); }
    Variant& variant_at(long index) { return item(*variants, index, "variant variable"); }
};

// Stores by the running value's kind: the numeric kinds take the number, the
// string kinds the string, the Variant either.
void store_fixed(TFixString& target, const std::string& text);
void assign_variant_number(Variant& target, double x);
void assign_variant_string(Variant& target, const std::string& text);

// The declared length of a fixed-length string from its expression (Trunc); a
// length beyond the store limit is a run-time error.
int32_t fixed_length(const RuntimeState& state, double value);

// The text of a fixed-length string as read: padded with spaces to its length.
void read_fixed(const TFixString& source, std::string& out);

double variant_number(const Variant& v, char separator);
void variant_text(const Variant& v, char separator, std::string& out);

}
