#include "ui/qt/colors.hpp"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace basalt::ui {
namespace {

// The Win32 system colours in palette terms. Indexes without a palette role
// keep the classic Windows value (0x00BBGGRR).
struct SystemColour {
    int role; // QPalette::ColorRole, or -1
    QPalette::ColorGroup group;
    uint32_t fallback;
};

constexpr int kNoRole = -1;

const std::array<SystemColour, 25> kSystemColours = {{
    {QPalette::Mid, QPalette::Active, 0xC8D0D4},                  // 0 scroll bar
    {QPalette::Dark, QPalette::Active, 0x986A3A},                 // 1 background (desktop)
    {QPalette::Highlight, QPalette::Active, 0x6A240A},            // 2 active caption
    {QPalette::Mid, QPalette::Inactive, 0x808080},                // 3 inactive caption
    {QPalette::Window, QPalette::Active, 0xC8D0D4},               // 4 menu
    {QPalette::Base, QPalette::Active, 0xFFFFFF},                 // 5 window
    {QPalette::Shadow, QPalette::Active, 0x000000},               // 6 window frame
    {QPalette::WindowText, QPalette::Active, 0x000000},           // 7 menu text
    {QPalette::Text, QPalette::Active, 0x000000},                 // 8 window text
    {QPalette::HighlightedText, QPalette::Active, 0xFFFFFF},      // 9 caption text
    {QPalette::Window, QPalette::Active, 0xC8D0D4},               // 10 active border
    {QPalette::Window, QPalette::Inactive, 0xC8D0D4},             // 11 inactive border
    {QPalette::Dark, QPalette::Active, 0x808080},                 // 12 app workspace
    {QPalette::Highlight, QPalette::Active, 0x6A240A},            // 13 highlight
    {QPalette::HighlightedText, QPalette::Active, 0xFFFFFF},      // 14 highlight text
    {QPalette::Button, QPalette::Active, 0xC8D0D4},               // 15 button face
    {QPalette::Dark, QPalette::Active, 0x808080},                 // 16 button shadow
    {QPalette::PlaceholderText, QPalette::Disabled, 0x808080},    // 17 gray text
    {QPalette::ButtonText, QPalette::Active, 0x000000},           // 18 button text
    {QPalette::WindowText, QPalette::Inactive, 0xC8D0D4},         // 19 inactive caption text
    {QPalette::Light, QPalette::Active, 0xFFFFFF},                // 20 button highlight
    {QPalette::Shadow, QPalette::Active, 0x404040},               // 21 3D dark shadow
    {QPalette::Midlight, QPalette::Active, 0xC8D0D4},             // 22 3D light
    {QPalette::ToolTipText, QPalette::Active, 0x000000},          // 23 info text
    {QPalette::ToolTipBase, QPalette::Active, 0xE1FFFF},          // 24 info background
}};

QRgb bgr_to_rgb(uint32_t value)
{
    return qRgb(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value >> 16 & 0xFF));
}

}

QRgb to_rgb(int64_t colour)
{
    const auto value = static_cast<uint32_t>(colour);
    if ((value & 0xFF000000) == 0x80000000) {
        const uint32_t index = value & 0xFF;
        if (index >= kSystemColours.size())
            return qRgb(0, 0, 0);
        const auto& entry = kSystemColours[index];
        if (entry.role != kNoRole && QGuiApplication::instance())
            return QGuiApplication::palette().color(entry.group, static_cast<QPalette::ColorRole>(entry.role)).rgb();
        return bgr_to_rgb(entry.fallback);
    }
    return bgr_to_rgb(value & 0xFFFFFF);
}

}
