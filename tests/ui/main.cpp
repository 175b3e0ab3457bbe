// The windowing layer's tests run on Qt's offscreen platform (unless a display
// is named), with one application for the whole binary.
#include "ui/qt/application.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    basalt::ui::ensure_application();
    return RUN_ALL_TESTS();
}
