// Reading and storing values in the typed stores: conversion on store (integer
// kinds truncate and wrap in their width), the Variant rules and fixed-length
// strings. Used by assignments, FOR/NEXT and the expression operands alike.
#pragma once

#include "eval/numeric.hpp"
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
inline double load_at(const ByteStore& store, uint8_t kind, size_t position)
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

// The bytes a number takes when stored into a numeric kind: Trunc and wrap for
// the integer kinds, single precision for Single.
inline uint64_t encode_number(uint8_t kind, double x)
{
    switch (kind) {
    case KindByte: return static_cast<uint8_t>(trunc32(x));
    case KindShort:
    case KindWord: return static_cast<uint16_t>(trunc32(x));
    case KindInteger:
    case KindLong: return static_cast<uint32_t>(trunc32(x));
    case KindSingle: {
        float f = static_cast<float>(x);
        if (std::isinf(f) && std::isfinite(x)) [[unlikely]]
            raise_float_fault(x, 0, f, "conversion to Single");
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    default: {
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        return bits;
    }
    }
}

// Stores at a byte position; a write past the end extends the store with zeros.
inline void store_at(ByteStore& store, uint8_t kind, size_t position, double x)
{
    const uint64_t bits = encode_number(kind, x);
    const size_t width = kKindWidth[kind];
    if (position + width > store.size()) [[unlikely]]
        store.resize(position + width);
    std::memcpy(store.data() + position, &bits, width); // little-endian host
}

// Stores by the running value's kind: the numeric kinds take the number, the
// string kinds the string, the Variant either.
void store_value(std::string& target, const std::string& text);
void store_fixed(TFixString& target, const std::string& text);
void assign_variant_number(Variant& target, double x);
void assign_variant_string(Variant& target, const std::string& text);

// The text of a fixed-length string as read: padded with spaces to its length.
void read_fixed(const TFixString& source, std::string& out);

double variant_number(const Variant& v, char separator);
void variant_text(const Variant& v, char separator, std::string& out);

}
