// Sorting a run of values in place, ascending or descending, with the result
// of the runtime's reference sort: a quick sort that takes the first element of
// every range as its pivot and partitions by moving elements into a hole.
//
// For integers and strings any correct sort gives that result, because equal
// values cannot be told apart. Floating-point values can differ although they
// compare equal or unordered: a NaN compares as "before" every pivot when
// ascending and as "not before" when descending, so where it ends up depends
// on the partitions, and so does the order of -0 and +0. Runs holding NaNs or
// zeros of both signs are therefore sorted by performing the reference
// partitions themselves, with the scans answered by a segment tree so that
// every input sorts in O(n log^2 n) time; every range the partitions leave
// without such values is sorted directly. All sorts use a bounded stack.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace basalt {

enum class SortOrder : uint8_t { Ascending, Descending };

void sort_values(std::span<uint8_t>, SortOrder);
void sort_values(std::span<int16_t>, SortOrder);
void sort_values(std::span<uint16_t>, SortOrder);
void sort_values(std::span<int32_t>, SortOrder);
void sort_values(std::span<float>, SortOrder);
void sort_values(std::span<double>, SortOrder);
// Ordinal comparison: unsigned bytes, then length.
void sort_values(std::span<std::string>, SortOrder);

}
