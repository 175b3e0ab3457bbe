// The kinds implemented in this folder, for the registry of the kind table.
#pragma once

#include "objects/object_model.hpp"

namespace basalt {

const KindMembers& file_stream_members();
const KindMembers& memory_stream_members();
const KindMembers& string_list_members();
const KindMembers& rect_members();
const KindMembers& notify_icon_members();
const KindMembers& socket_members();

}
