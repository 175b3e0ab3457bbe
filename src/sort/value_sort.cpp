// The value sorts: a direct sort where any correct sort gives the reference
// result, and the reference partitions over a segment tree where it does not.
#include "sort/value_sort.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace basalt {

namespace {

template <class T> void sort_directly(std::span<T> values, SortOrder order)
{
    if (order == SortOrder::Ascending) {
        if (!std::is_sorted(values.begin(), values.end()))
            std::sort(values.begin(), values.end());
    } else if (!std::is_sorted(values.begin(), values.end(), std::greater<>()))
        std::sort(values.begin(), values.end(), std::greater<>());
}

// Values whose place the reference sort decides by its partitions: NaNs, and
// zeros when both signs are present.
enum Flags : uint8_t { HasValue = 1, HasNaN = 2, HasPlusZero = 4, HasMinusZero = 8 };

template <class T> uint8_t flags_of(T x)
{
    if (std::isnan(x))
        return HasNaN;
    if (x == 0)
        return std::signbit(x) ? HasValue | HasMinusZero : HasValue | HasPlusZero;
    return HasValue;
}

bool needs_reference_order(uint8_t flags)
{
    return (flags & HasNaN) || ((flags & HasPlusZero) && (flags & HasMinusZero));
}

// The reference quick sort over floating-point values. Its scans ask "the last
// element in (i, j] that goes before the pivot" and "the first element in
// [i, j) that does not"; a segment tree of the minimum and maximum of the
// ordered values, and of the flags, answers each in O(log n). Elements are only
// moved by the partitions themselves, so the result is theirs.
template <class T> class ReferenceOrderSort {
public:
    ReferenceOrderSort(std::span<T> values, SortOrder order) : m_values(values), m_order(order)
    {
        m_size = 1;
        while (m_size < values.size())
            m_size *= 2;
        m_nodes.assign(2 * m_size, Node{});
        for (size_t k = 0; k < values.size(); ++k)
            m_nodes[m_size + k] = leaf(values[k]);
        for (size_t n = m_size - 1; n >= 1; --n)
            m_nodes[n] = combine(m_nodes[2 * n], m_nodes[2 * n + 1]);
    }

    void run()
    {
        std::vector<std::pair<size_t, size_t>> ranges;
        ranges.emplace_back(0, m_values.size() - 1);
        while (!ranges.empty()) {
            const auto [low, high] = ranges.back();
            ranges.pop_back();
            if (!needs_reference_order(range_flags(low, high))) {
                sort_directly(m_values.subspan(low, high - low + 1), m_order);
                continue;
            }
            const size_t p = partition(low, high);
            // The two sides are disjoint, so the order they are sorted in does
            // not matter; the larger waits on the stack, which stays O(log n).
            std::pair<size_t, size_t> left{low, p - 1}, right{p + 1, high};
            const bool has_left = p > low + 1, has_right = p + 1 < high;
            if (has_left && has_right && p - low > high - p)
                std::swap(left, right);
            if (has_right)
                ranges.push_back(right);
            if (has_left)
                ranges.push_back(left);
        }
    }

private:
    struct Node {
        T min = 0, max = 0; // over the ordered values, when HasValue
        uint8_t flags = 0;
    };

    static Node leaf(T x) { return {x, x, flags_of(x)}; }
    static Node combine(const Node& a, const Node& b)
    {
        if (!(a.flags & HasValue))
            return {b.min, b.max, static_cast<uint8_t>(a.flags | b.flags)};
        if (!(b.flags & HasValue))
            return {a.min, a.max, static_cast<uint8_t>(a.flags | b.flags)};
        return {std::min(a.min, b.min), std::max(a.max, b.max), static_cast<uint8_t>(a.flags | b.flags)};
    }

    void store(size_t k, T x)
    {
        m_values[k] = x;
        size_t n = m_size + k;
        m_nodes[n] = leaf(x);
        for (n /= 2; n >= 1; n /= 2)
            m_nodes[n] = combine(m_nodes[2 * n], m_nodes[2 * n + 1]);
    }

    // "x goes before the pivot": less when ascending and greater when
    // descending, a comparison with a NaN counting as less in the ascending
    // scans and as not greater in the descending ones.
    bool some_before(const Node& n) const
    {
        if (m_order == SortOrder::Ascending)
            return (n.flags & HasNaN) || ((n.flags & HasValue) && (std::isnan(m_pivot) || n.min < m_pivot));
        return (n.flags & HasValue) && n.max > m_pivot;
    }
    bool some_not_before(const Node& n) const
    {
        if (m_order == SortOrder::Ascending)
            return (n.flags & HasValue) && n.max >= m_pivot;
        return (n.flags & HasNaN) || ((n.flags & HasValue) && !(n.min > m_pivot));
    }

    template <class Pred> long find_last(size_t node, size_t nl, size_t nr, size_t lo, size_t hi, Pred pred) const
    {
        if (nr < lo || nl > hi || !pred(m_nodes[node]))
            return -1;
        if (nl == nr)
            return static_cast<long>(nl);
        const size_t mid = nl + (nr - nl) / 2;
        const long found = find_last(2 * node + 1, mid + 1, nr, lo, hi, pred);
        return found >= 0 ? found : find_last(2 * node, nl, mid, lo, hi, pred);
    }
    template <class Pred> long find_first(size_t node, size_t nl, size_t nr, size_t lo, size_t hi, Pred pred) const
    {
        if (nr < lo || nl > hi || !pred(m_nodes[node]))
            return -1;
        if (nl == nr)
            return static_cast<long>(nl);
        const size_t mid = nl + (nr - nl) / 2;
        const long found = find_first(2 * node, nl, mid, lo, hi, pred);
        return found >= 0 ? found : find_first(2 * node + 1, mid + 1, nr, lo, hi, pred);
    }

    uint8_t range_flags(size_t lo, size_t hi) const
    {
        uint8_t flags = 0;
        for (size_t l = lo + m_size, r = hi + m_size + 1; l < r; l /= 2, r /= 2) {
            if (l & 1)
                flags |= m_nodes[l++].flags;
            if (r & 1)
                flags |= m_nodes[--r].flags;
        }
        return flags;
    }

    // One partition of [low, high] around the element at low; gives the
    // pivot's final place. i and j walk towards each other; the slot at i (in
    // the right scan) or at j (in the left scan) is the hole.
    size_t partition(size_t low, size_t high)
    {
        m_pivot = m_values[low];
        auto before = [this](const Node& n) { return some_before(n); };
        auto not_before = [this](const Node& n) { return some_not_before(n); };
        size_t i = low, j = high;
        for (;;) {
            const long k = find_last(1, 0, m_size - 1, i + 1, j, before);
            if (k < 0) {
                store(i, m_pivot);
                return i;
            }
            j = static_cast<size_t>(k);
            store(i, m_values[j]);
            ++i;
            // With i at j the scan would look at the hole, which still holds
            // the element just moved, one that goes before the pivot.
            const long m = i < j ? find_first(1, 0, m_size - 1, i, j - 1, not_before) : -1;
            if (m < 0) {
                store(j, m_pivot);
                return j;
            }
            i = static_cast<size_t>(m);
            store(j, m_values[i]);
        }
    }

    std::span<T> m_values;
    SortOrder m_order;
    size_t m_size = 0;
    std::vector<Node> m_nodes;
    T m_pivot = 0;
};

template <class T> void sort_floating(std::span<T> values, SortOrder order)
{
    uint8_t flags = 0;
    for (T x : values)
        flags |= flags_of(x);
    if (!needs_reference_order(flags))
        sort_directly(values, order);
    else if (values.size() > 1)
        ReferenceOrderSort<T>(values, order).run();
}

}

void sort_values(std::span<uint8_t> v, SortOrder o) { sort_directly(v, o); }
void sort_values(std::span<int16_t> v, SortOrder o) { sort_directly(v, o); }
void sort_values(std::span<uint16_t> v, SortOrder o) { sort_directly(v, o); }
void sort_values(std::span<int32_t> v, SortOrder o) { sort_directly(v, o); }
void sort_values(std::span<float> v, SortOrder o) { sort_floating(v, o); }
void sort_values(std::span<double> v, SortOrder o) { sort_floating(v, o); }
void sort_values(std::span<std::string> v, SortOrder o) { sort_directly(v, o); }

}
