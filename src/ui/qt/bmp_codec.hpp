// Windows BMP files: read and written by hand for the uncompressed formats so
// that a file read and saved again comes out byte for byte the same (palette,
// resolution and header fields are kept); other BMP variants are read by Qt.
#pragma once

#include <QImage>
#include <QVector>

#include <cstdint>
#include <optional>
#include <string>

namespace basalt::ui {

// What a BMP file said beyond its pixels, kept to write it the same way.
struct BmpInfo {
    int bits = 24;
    QVector<QRgb> palette;  // 1, 4 and 8 bits
    int32_t x_pixels_per_metre = 0;
    int32_t y_pixels_per_metre = 0;
    uint32_t colours_used = 0;
    uint32_t colours_important = 0;
    bool size_image_zero = false; // the header's image size field was 0
    bool top_down = false;
};

struct DecodedBmp {
    QImage image; // Format_RGB32
    BmpInfo info;
};

// Decodes a BMP file; an empty result when the bytes are not one.
std::optional<DecodedBmp> decode_bmp(const std::string& bytes);
// Encodes the image with the depth and fields of `info` (pixels are mapped to
// the nearest palette entry at 1, 4 and 8 bits).
std::string encode_bmp(const QImage& image, const BmpInfo& info);

// The palettes a bitmap gets when it is made 1, 4 or 8 bits deep.
QVector<QRgb> default_palette(int bits);
QRgb nearest_in_palette(QRgb colour, const QVector<QRgb>& palette);

}
