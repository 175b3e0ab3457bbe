// Sorting a stretch of an array store in place: the elements from one located
// position to another of the store of one kind (byte positions for the
// numeric kinds, item numbers for strings and fixed strings).
#pragma once

#include "loader/runtime_state.hpp"
#include "sort/value_sort.hpp"

namespace basalt {

// Sorts the elements of kind `kind` from position `low` to position `high`
// (both included). A last position before the first sorts nothing; a range
// that leaves the store, or whose ends are not a whole number of elements
// apart, is a run-time error. Fixed strings move their texts only: each record
// keeps its declared length. Kinds 9 and above sort nothing.
void sort_array_range(RuntimeState&, uint8_t kind, size_t low, size_t high, SortOrder);

}
