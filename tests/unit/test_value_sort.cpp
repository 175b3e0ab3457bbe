// The value sorts against a literal transcription of the reference quick sort
// (first element as pivot, hole-moving partition, NaN comparisons as the
// ordered floating-point compares give them), on arrays full of the values
// whose place only that algorithm decides: NaNs with distinct payloads, zeros
// of both signs, duplicates and infinities.
#include "sort/value_sort.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace basalt {
namespace {

template <class T> bool before(T x, T pivot, SortOrder order)
{
    if (order == SortOrder::Ascending)
        return std::isnan(x) || std::isnan(pivot) || x < pivot;
    return x > pivot;
}

template <class T> void reference_sort(std::vector<T>& e, long low, long high, SortOrder order)
{
    if (low >= high)
        return;
    const T pivot = e[low];
    long i = low, j = high, p;
    for (;;) {
        while (!before(e[j], pivot, order)) {
            --j;
            if (i >= j)
                break;
        }
        if (i >= j) {
            e[i] = pivot;
            p = i;
            break;
        }
        e[i] = e[j];
        ++i;
        while (before(e[i], pivot, order)) {
            ++i;
            if (i >= j)
                break;
        }
        if (i >= j) {
            e[j] = pivot;
            p = j;
            break;
        }
        e[j] = e[i];
    }
    reference_sort(e, low, p - 1, order);
    reference_sort(e, p + 1, high, order);
}

template <class T> bool same_bits(const std::vector<T>& a, const std::vector<T>& b)
{
    // memcmp must not see the null data pointer of an empty vector.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T> T nan_with_payload(unsigned payload)
{
    if constexpr (sizeof(T) == 8) {
        const uint64_t bits = 0x7FF8000000000000ull | payload;
        T x;
        std::memcpy(&x, &bits, 8);
        return x;
    } else {
        const uint32_t bits = 0x7FC00000u | payload;
        T x;
        std::memcpy(&x, &bits, 4);
        return x;
    }
}

template <class T> void compare_with_reference(unsigned seed)
{
    std::mt19937 random(seed);
    for (int trial = 0; trial < 3000; ++trial) {
        const size_t n = random() % 40;
        const int special = static_cast<int>(random() % 4); // how spiced the values are
        std::vector<T> values(n);
        unsigned payload = 1;
        for (T& x : values) {
            const unsigned pick = random() % 10;
            if (special >= 1 && pick == 0)
                x = nan_with_payload<T>(payload++);
            else if (special >= 2 && pick == 1)
                x = random() % 2 ? T(0) : -T(0);
            else if (special >= 3 && pick == 2)
                x = random() % 2 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
            else
                x = static_cast<T>(static_cast<int>(random() % 7) - 3);
        }
        // Ordered runs are where a first-element pivot behaves worst.
        if (trial % 5 == 0)
            std::sort(values.begin(), values.end(), [](T a, T b) { return a < b; });
        for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
            std::vector<T> want = values, got = values;
            reference_sort(want, 0, static_cast<long>(n) - 1, order);
            sort_values(std::span<T>(got), order);
            ASSERT_TRUE(same_bits(want, got)) << "seed " << seed << " trial " << trial << " n " << n;
        }
    }
}

TEST(ValueSort, FloatingPointMatchesTheReferenceSort)
{
    compare_with_reference<double>(1);
    compare_with_reference<float>(2);
}

TEST(ValueSort, LargeOrderedRunsWithNaNsStayFast)
{
    // A long ascending run with NaNs spread through it: the
    // reference partitions alone would take quadratic time and as many
    // levels of recursion.
    std::vector<double> values(200000);
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = k % 1000 == 0 ? std::nan("") : static_cast<double>(k);
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
        std::vector<double> got = values;
        sort_values(std::span<double>(got), order);
        size_t nans = 0;
        for (double x : got)
            nans += std::isnan(x);
        EXPECT_EQ(nans, 200u);
    }
}

TEST(ValueSort, IntegersAndStrings)
{
    std::vector<uint16_t> words{65535, 1, 300};
    sort_values(std::span<uint16_t>(words), SortOrder::Ascending);
    EXPECT_EQ(words, (std::vector<uint16_t>{1, 300, 65535}));
    std::vector<int16_t> shorts{1, -1, 0};
    sort_values(std::span<int16_t>(shorts), SortOrder::Descending);
    EXPECT_EQ(shorts, (std::vector<int16_t>{1, 0, -1}));
    std::vector<std::string> texts{"ab", "a", "B", "\xE9", ""};
    sort_values(std::span<std::string>(texts), SortOrder::Ascending);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "B", "a", "ab", "\xE9"}));
}

}
}
