// The building blocks of the encoding tables (statement, token, function and
// member rows). A table is written once, one entry per row with its handler;
// from it the compiler derives two arrays that hold no addresses of strings:
// the rows (inline names and layouts, read by the tools) and a compact
// dispatch (a byte per code selecting one of the table's handlers). Neither
// holds a pointer to text, so the program's start does not relocate them, and
// only the handler array, small and dense, holds addresses at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace basalt {

// Text stored inside a row: up to N characters. A literal longer than that is
// a compile-time error where the table is built.
template <size_t N>
struct RowText {
    static_assert(N < 256);
    char text[N]{};
    uint8_t length = 0;

    constexpr RowText() = default;
    consteval RowText(std::string_view from)
    {
        if (from.size() > N)
            throw "row text longer than the row's field"; // stops the constant evaluation
        for (size_t i = 0; i < from.size(); ++i)
            text[i] = from[i];
        length = static_cast<uint8_t>(from.size());
    }
    consteval RowText(const char* from) : RowText(std::string_view(from)) {}

    constexpr std::string_view view() const { return {text, length}; }
    constexpr operator std::string_view() const { return view(); }
    constexpr size_t size() const { return length; }
    constexpr bool empty() const { return length == 0; }
    constexpr const char* data() const { return text; }
    friend constexpr bool operator==(const RowText& a, std::string_view b) { return a.view() == b; }
};

// Handlers selected by a code byte: `slot[code]` indexes `handlers`, whose
// entry 0 is what a code without a row gets.
template <typename Handler>
struct DispatchView {
    const uint8_t* slot;
    const Handler* handlers;
    Handler operator[](uint8_t code) const { return handlers[slot[code]]; }
};

template <typename Handler, size_t Count>
struct Dispatch {
    std::array<uint8_t, 256> slot{};
    std::array<Handler, Count> handlers{};
    constexpr DispatchView<Handler> view() const { return {slot.data(), handlers.data()}; }
};

// The handler of a row as the table is written: a function, or nullptr for a
// known code this runtime does not carry out yet. Whether there is one is
// recorded when the row is written, since some builds (the sanitizers) do not
// let the compiler compare a function's address with null.
template <typename Handler>
struct RowHandler {
    Handler function = nullptr;
    bool present = false;

    consteval RowHandler(Handler given) : function(given), present(true) {}
    consteval RowHandler(std::nullptr_t) {}
};

// Builds the dispatch of a table of entries with `code` and `handler` members:
// `missing` for codes without an entry, `unavailable` for entries without a
// handler.
template <typename Handler, size_t Rows, typename Entry>
consteval auto make_dispatch(const Entry (&entries)[Rows], Handler missing, Handler unavailable)
{
    static_assert(Rows + 2 <= 256, "a slot is one byte");
    Dispatch<Handler, Rows + 2> dispatch{};
    dispatch.handlers[0] = missing;
    dispatch.handlers[1] = unavailable;
    for (size_t i = 0; i < Rows; ++i) {
        const Entry& entry = entries[i];
        dispatch.slot[entry.code] = entry.handler.present ? static_cast<uint8_t>(i + 2) : 1;
        if (entry.handler.present)
            dispatch.handlers[i + 2] = entry.handler.function;
    }
    return dispatch;
}

// The rows of a table of entries, each converted by `Row(entry)`.
template <typename Row, size_t Rows, typename Entry>
consteval std::array<Row, Rows> make_rows(const Entry (&entries)[Rows])
{
    std::array<Row, Rows> rows{};
    for (size_t i = 0; i < Rows; ++i)
        rows[i] = Row(entries[i]);
    return rows;
}

}
