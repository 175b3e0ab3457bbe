// Colour values of programs (0x00BBGGRR, or 0x80000000 + a system colour
// index) and the pixels of Qt images.
#pragma once

#include <QRgb>

#include <cstdint>

namespace basalt::ui {

// The RGB value a program's colour stands for; system colours come from the
// application's palette.
QRgb to_rgb(int64_t colour);

// The program's colour value of a pixel (0x00BBGGRR).
inline uint32_t from_rgb(QRgb pixel)
{
    return static_cast<uint32_t>(qRed(pixel)) | static_cast<uint32_t>(qGreen(pixel)) << 8 |
           static_cast<uint32_t>(qBlue(pixel)) << 16;
}

}
