// The array stores' side of sorting: checking the range, taking the values out
// of the store, and putting them back in order.
#include "sort/array_sort.hpp"
#include "values/runtime_error.hpp"

#include <cstring>
#include <vector>

namespace basalt {

namespace {

[[noreturn]] void raise_outside(const char* store, size_t low, size_t high, size_t size)
{
    throw RuntimeError(std::string("sort: the range from position ") + std::to_string(low) + " to " +
                       std::to_string(high) + " lies outside the " + store + " store (" + std::to_string(size) +
                       " entries)");
}

// low and high are the byte positions where the first and the last element start, so the last
// element ends at high + sizeof(T). E.g. int32_t with low 8 and high 20: 12 bytes apart, 4
// elements, and the store must hold at least 24 bytes.
template <class T> void sort_numbers(ByteStore& store, size_t low, size_t high, SortOrder order)
{
    if ((high - low) % sizeof(T) != 0) [[unlikely]]
        throw RuntimeError("sort: the first and the last element are " + std::to_string(high - low) +
                           " bytes apart, not a whole number of " + std::to_string(sizeof(T)) + "-byte elements");
    if (high + sizeof(T) > store.size()) [[unlikely]]
        raise_outside("numeric array", low, high, store.size());
    const size_t count = (high - low) / sizeof(T) + 1;
    std::vector<T> values(count);
    // The values are copied out into a typed vector for sort_values and copied back over the same
    // bytes afterwards.
    std::memcpy(values.data(), store.data() + low, count * sizeof(T));
    sort_values(std::span<T>(values), order);
    std::memcpy(store.data() + low, values.data(), count * sizeof(T));
}

void sort_strings(std::vector<std::string>& store, size_t low, size_t high, SortOrder order)
{
    // Positions are item numbers; with the caller's low < high, this one check covers both ends.
    if (high >= store.size()) [[unlikely]]
        raise_outside("string array", low, high, store.size());
    sort_values(std::span<std::string>(store.data() + low, high - low + 1), order);
}

void sort_fixed_strings(std::vector<TFixString>& store, size_t low, size_t high, SortOrder order)
{
    if (high >= store.size()) [[unlikely]]
        raise_outside("fixed-string array", low, high, store.size());
    // Only the texts move out and back; every other field of each record stays in place, so a
    // record keeps its declared length.
    std::vector<std::string> texts(high - low + 1);
    for (size_t k = 0; k < texts.size(); ++k)
        texts[k] = std::move(store[low + k].value);
    sort_values(std::span<std::string>(texts), order);
    for (size_t k = 0; k < texts.size(); ++k)
        store[low + k].value = std::move(texts[k]);
}

}

void sort_array_range(RuntimeState& state, uint8_t kind, size_t low, size_t high, SortOrder order)
{
    // Equal ends (a single element) and a last position before the first sort nothing; this also
    // keeps high - low from wrapping below zero in the helpers.
    if (low >= high)
        return;
    switch (kind) {
    case KindString: sort_strings(state.string_array_store, low, high, order); break;
    case KindByte: sort_numbers<uint8_t>(state.array_data[kind], low, high, order); break;
    case KindShort: sort_numbers<int16_t>(state.array_data[kind], low, high, order); break;
    // Integer and Long elements are both sorted as 4-byte signed values.
    case KindInteger:
    case KindLong: sort_numbers<int32_t>(state.array_data[kind], low, high, order); break;
    case KindWord: sort_numbers<uint16_t>(state.array_data[kind], low, high, order); break;
    case KindSingle: sort_numbers<float>(state.array_data[kind], low, high, order); break;
    case KindDouble: sort_numbers<double>(state.array_data[kind], low, high, order); break;
    case KindFixedString: sort_fixed_strings(state.fixed_string_array_store, low, high, order); break;
    // Any other kind leaves the store untouched without an error.
    default: break;
    }
}

}
