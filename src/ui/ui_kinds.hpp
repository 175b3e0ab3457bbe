// The member tables of the windowing kinds (forms, fonts, paint boxes,
// bitmaps), which the object layer's kind registry enters with its own.
#pragma once

#include "objects/object_model.hpp"

namespace basalt::ui {

const KindMembers& form_kind_members();
const KindMembers& font_kind_members();
const KindMembers& paint_box_kind_members();
const KindMembers& bitmap_kind_members();

}
