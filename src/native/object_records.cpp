#include "native/object_records.hpp"

#include "objects/object_tables.hpp"

namespace basalt {

// The records are fixed tables of the object layer: their addresses stay valid
// for the whole run, so the callee may also keep them (a notification icon).
void* object_record_address(RuntimeState& state, uint8_t code, int32_t index)
{
    if (code == kRectangleCode)
        return rect_record(state, index).field;
    return &notify_icon_record(state, index);
}

}
