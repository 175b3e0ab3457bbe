// Compiled entries by code position, for the compiled expressions and
// statements: per position the number of an entry, or a marker for a position
// never tried or one that does not compile. Entries are reserved for the most
// the code can hold (two bytes each at least), so they keep their addresses as
// more are added: a compiled call may compile more code while its caller's
// entry runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace basalt {

template <typename Entry>
class PositionCache {
public:
    // The entry compiled at a position, or null; `tried` tells whether the
    // position was compiled before (null then means it does not compile).
    const Entry* lookup(size_t position, bool& tried) const
    {
        if (position < m_index.size()) [[likely]] {
            const int32_t slot = m_index[position];
            tried = slot != kUnknown;
            return slot >= 0 ? &m_entries[static_cast<size_t>(slot)] : nullptr;
        }
        tried = false;
        return nullptr;
    }

    // Starts afresh for code of another size; true when it did.
    bool reset_for(size_t code_size)
    {
        if (m_index.size() == code_size)
            return false;
        m_index.assign(code_size, kUnknown);
        m_entries.clear();
        m_entries.reserve(code_size / 2 + 1);
        return true;
    }

    // Compiles a position with `compile` (position → std::optional<Entry>) and
    // remembers the outcome.
    template <typename Compile>
    const Entry* compile_at(size_t position, Compile compile)
    {
        if (position >= m_index.size())
            return nullptr;
        std::optional<Entry> entry;
        if (m_entries.size() < m_entries.capacity())
            entry = compile(position);
        if (!entry) {
            m_index[position] = kNotCompilable;
            return nullptr;
        }
        m_entries.push_back(*entry);
        m_index[position] = static_cast<int32_t>(m_entries.size() - 1);
        return &m_entries.back();
    }

private:
    static constexpr int32_t kUnknown = -1;
    static constexpr int32_t kNotCompilable = -2;

    std::vector<int32_t> m_index;
    std::vector<Entry> m_entries;
};

}
