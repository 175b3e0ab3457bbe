// The windowing kinds' entries in the object layer's kind registry.
#include "ui/ui_state.hpp"

namespace basalt::ui {

const KindMembers& form_kind_members();
const KindMembers& font_kind_members();
const KindMembers& paint_box_kind_members();
const KindMembers& bitmap_kind_members();

void register_ui_kinds()
{
    // A function-local static is initialised once, even with concurrent callers, so the four kinds
    // are registered on the first call and later calls do nothing.
    static const bool registered = [] {
        register_kind_members(KindForm, form_kind_members());
        register_kind_members(KindFont, font_kind_members());
        register_kind_members(KindPaintBox, paint_box_kind_members());
        register_kind_members(KindBitmap, bitmap_kind_members());
        return true;
    }();
    (void)registered;
}

}
