#include "native/object_records.hpp"

#include "values/runtime_error.hpp"

#include <string>

namespace basalt {

void* object_record_address(RuntimeState&, uint8_t code, int32_t index)
{
    throw RuntimeError(std::string(code == kRectangleCode ? "rectangle" : "notification-icon") + " record " +
                       std::to_string(index) + " passed to a library function: this object kind is not available");
}

}
