/*
 * Implements the string list: a vector of strings compared without regard to ASCII case, which a
 * sorted list keeps in order by binary search inside add. set_text and split feed every piece
 * through add, so a sorted list's ordering and duplicates rules apply to them too, while set_item
 * and insert refuse sorted lists outright. Positions go through check_position, whose limit lets
 * insert reach one past the end. text and set_text convert between the items and CR LF separated
 * lines.
 */
#include "objects/string_lists.hpp"

#include "values/runtime_error.hpp"

#include <algorithm>

namespace basalt {

namespace {

unsigned char fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Only ASCII A to Z fold, e.g. 'Q' (81) becomes 'q' (113); bytes from 128 up compare
    // unchanged.
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

}

int compare_ignoring_case(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // On an equal common prefix the shorter string sorts first: "ab" against "ABC" gives -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void StringList::check_position(int64_t position, size_t limit) const
{
    // limit is the count for reading, replacing, removing and exchanging, and the count plus one
    // for insert.
    if (position < 0 || static_cast<uint64_t>(position) >= limit) [[unlikely]]
        throw RuntimeError("string list position " + std::to_string(position) + " is outside the list (" +
                           std::to_string(m_items.size()) + " items)");
}

const std::string& StringList::item(int64_t position) const
{
    check_position(position, m_items.size());
    return m_items[static_cast<size_t>(position)];
}

void StringList::set_item(int64_t position, std::string text)
{
    if (m_sorted) [[unlikely]]
        throw RuntimeError("a sorted string list does not take items at a position");
    check_position(position, m_items.size());
    m_items[static_cast<size_t>(position)] = std::move(text);
}

size_t StringList::lower_bound(std::string_view text, bool& found) const
{
    // Relies on the items staying ordered by compare_ignoring_case, which holds while sorted
    // because add inserts in order and set_item and insert throw. E.g. items a, B, c and text b:
    // mid 1 compares equal so high becomes 1, mid 0 is below so low becomes 1, and found is true.
    size_t low = 0, high = m_items.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (compare_ignoring_case(m_items[mid], text) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    found = low < m_items.size() && compare_ignoring_case(m_items[low], text) == 0;
    return low;
}

bool StringList::add(std::string text)
{
    if (!m_sorted) {
        m_items.push_back(std::move(text));
        return true;
    }
    bool found;
    size_t at = lower_bound(text, found);
    if (found) {
        // Any duplicates byte other than Ignore and Error takes the default branch and is
        // accepted.
        switch (static_cast<Duplicates>(duplicates)) {
        case Duplicates::Ignore: return false;
        case Duplicates::Error: throw RuntimeError("String list does not allow duplicates");
        default:
            // Equal items keep the order they came in.
            while (at < m_items.size() && compare_ignoring_case(m_items[at], text) == 0)
                ++at;
            break;
        }
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    return true;
}

void StringList::insert(int64_t position, std::string text)
{
    if (m_sorted) [[unlikely]]
        throw RuntimeError("a sorted string list does not take items at a position");
    check_position(position, m_items.size() + 1);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), std::move(text));
}

void StringList::remove(int64_t position)
{
    check_position(position, m_items.size());
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
}

void StringList::exchange(int64_t i, int64_t j)
{
    check_position(i, m_items.size());
    check_position(j, m_items.size());
    std::swap(m_items[static_cast<size_t>(i)], m_items[static_cast<size_t>(j)]);
}

void StringList::sort()
{
    // Stable, so items equal apart from case keep their relative order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::string& a, const std::string& b) { return compare_ignoring_case(a, b) < 0; });
}

void StringList::set_sorted(bool sorted)
{
    // Turning sorting off keeps the current order; turning it on sorts but removes no duplicates
    // already present.
    if (sorted && !m_sorted)
        sort();
    m_sorted = sorted;
}

int64_t StringList::index_of(std::string_view text) const
{
    // A sorted list finds the first equal item by binary search; an unsorted one scans and also
    // gives the first match.
    if (m_sorted) {
        bool found;
        const size_t at = lower_bound(text, found);
        return found ? static_cast<int64_t>(at) : -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        if (compare_ignoring_case(m_items[i], text) == 0)
            return static_cast<int64_t>(i);
    return -1;
}

std::string StringList::text() const
{
    std::string out;
    for (const std::string& item : m_items) {
        out += item;
        // Every item, the last included, gets CR LF, so an empty list gives an empty text.
        out += "\r\n";
    }
    return out;
}

void StringList::set_text(std::string_view text)
{
    m_items.clear();
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            add(std::string(text.substr(at)));
            break;
        }
        add(std::string(text.substr(at, end - at)));
        at = end + 1;
        // CR LF counts as one break, so "a\r\n\nb" gives a, an empty item and b; a break at the
        // very end adds no empty last item.
        if (text[end] == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
}

int64_t StringList::split(std::string_view text, std::string_view delimiter)
{
    // An empty delimiter adds nothing and gives 0.
    if (delimiter.empty())
        return 0;
    int64_t added = 0;
    size_t at = 0;
    for (size_t found = text.find(delimiter); found != std::string_view::npos; found = text.find(delimiter, at)) {
        // add's bool counts as 0 or 1, so pieces a sorted list drops are not counted. E.g. "a,,b,"
        // with "," adds a, an empty item and b, and the empty rest is skipped: 3.
        added += add(std::string(text.substr(at, found - at)));
        at = found + delimiter.size();
    }
    if (at < text.size())
        added += add(std::string(text.substr(at)));
    return added;
}

std::string StringList::join(int64_t from, int64_t to, std::string_view delimiter) const
{
    // Only to is clamped: three items with from 1 and to 10 give items 1 and 2; from above to
    // gives an empty text, and a negative from reaches item's range error.
    to = std::min<int64_t>(to, static_cast<int64_t>(m_items.size()) - 1);
    std::string out;
    for (int64_t i = from; i <= to; ++i) {
        if (i > from)
            out += delimiter;
        out += item(i);
    }
    return out;
}

}
