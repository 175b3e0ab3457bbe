// String lists (kind 74): a vector of strings with the class library's rules:
// comparisons ignore case, a sorted list keeps its order on every add and
// applies its duplicates setting, the whole text joins the items with CR LF and
// is split at CR LF, LF or CR.
#pragma once

#include "objects/object_model.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace basalt {

enum class Duplicates : uint8_t { Ignore = 0, Accept = 1, Error = 2 };

class StringList {
public:
    size_t count() const { return m_items.size(); }
    const std::string& item(int64_t position) const;
    void set_item(int64_t position, std::string text);
    // Appends (or, sorted, inserts in order); false when a sorted list that
    // ignores duplicates dropped it.
    bool add(std::string text);
    void insert(int64_t position, std::string text);
    void remove(int64_t position);
    void exchange(int64_t i, int64_t j);
    void clear() { m_items.clear(); }
    void sort();
    int64_t index_of(std::string_view text) const;

    bool sorted() const { return m_sorted; }
    void set_sorted(bool sorted);
    uint8_t duplicates = 0; // the byte as written; Duplicates values

    // The whole text: every item followed by CR LF.
    std::string text() const;
    // Replaces the items by the lines of the text.
    void set_text(std::string_view text);
    // Appends the pieces of text before each delimiter, then the rest when not
    // empty; gives how many were added.
    int64_t split(std::string_view text, std::string_view delimiter);
    std::string join(int64_t from, int64_t to, std::string_view delimiter) const;

private:
    void check_position(int64_t position, size_t limit) const;
    // Sorted lists: the first position whose item is not below text, and
    // whether it is equal.
    size_t lower_bound(std::string_view text, bool& found) const;

    std::vector<std::string> m_items;
    bool m_sorted = false;
};

// Case-insensitive comparison of the class library's lists (-1, 0, 1).
int compare_ignoring_case(std::string_view a, std::string_view b);

struct StringListObject : ObjectInstance {
    StringListObject() : ObjectInstance(KindStringList) {}
    StringList list;
};

}
