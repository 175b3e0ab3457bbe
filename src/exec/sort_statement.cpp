// The sort statement: two element references (kind, array number, subscripts)
// delimit the stretch of the store to sort; an expression gives the order.
#include "exec/arrays.hpp"
#include "exec/statement_handlers.hpp"
#include "sort/array_sort.hpp"
#include "values/numeric.hpp"

namespace basalt {

namespace {

// Locates one element reference. Kinds without a sort (variants and above) are
// still read to their end, against an empty descriptor.
size_t locate(Interpreter& interpreter, uint8_t& kind)
{
    CodeStream& code = interpreter.code();
    kind = code.read_u8();
    const int number = code.read_u16();
    if (kind <= KindFixedString)
        return element_position(interpreter, kind, number);
    element_offset(interpreter, ArrayDescriptor{});
    return 0;
}

}

bool sort_array(Interpreter& interpreter)
{
    uint8_t first_kind, last_kind;
    const size_t low = locate(interpreter, first_kind);
    const size_t high = locate(interpreter, last_kind);
    const int32_t order = trunc32(interpreter.evaluate_number());
    sort_array_range(interpreter.state(), last_kind, low, high,
                     (order & 0xFF) != 0 ? SortOrder::Descending : SortOrder::Ascending);
    return false;
}

}
