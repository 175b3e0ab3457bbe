/*
 * Converts between BMP bytes and 32-bit RGB QImages. decode_bmp handles uncompressed files with a
 * 40-byte info header at 1, 4, 8, 16, 24 or 32 bits per pixel itself, hands any other data to Qt's
 * image loader, and records the header fields and palette in BmpInfo. encode_bmp takes such a
 * BmpInfo and writes an uncompressed file with the same depth, row order, resolution and colour
 * counts. When an indexed depth has no palette, encode_bmp uses default_palette, and
 * nearest_in_palette maps each pixel to an entry.
 */
#include "ui/qt/bmp_codec.hpp"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace basalt::ui {
namespace {

// Reads four bytes little-endian; the caller keeps at + 3 inside the string.
uint32_t u32_at(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t u16_at(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// Appends v low byte first, matching the little-endian fields of the format.
void put_u32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i)));
}
void put_u16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}

// Rows are padded to a multiple of four bytes: 3 pixels at 24 bits need 9 bytes and take 12, and
// 10 pixels at 1 bit take 4.
size_t row_bytes(int width, int bits) { return ((static_cast<size_t>(width) * bits + 31) / 32) * 4; }

std::optional<DecodedBmp> decode_with_qt(const std::string& bytes)
{
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
        return std::nullopt;
    DecodedBmp result{image.convertToFormat(QImage::Format_RGB32), BmpInfo{}};
    // Only the depth and, for 8-bit indexed and monochrome images, the colour table come from Qt;
    // other header fields keep their defaults, and any depth of 24 or more is recorded as 24.
    result.info.bits = image.depth() >= 24 ? 24 : image.depth();
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono)
        result.info.palette = image.colorTable();
    return result;
}

}

QVector<QRgb> default_palette(int bits)
{
    // Two entries for one bit, the sixteen below for four bits, and 256 entries for any other
    // value.
    if (bits == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // The 16 colours of the Windows default palette.
    static const QVector<QRgb> sixteen = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0), qRgb(0, 0, 128),   qRgb(128, 0, 128),
        qRgb(0, 128, 128),   qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),  qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    if (bits == 4)
        return sixteen;
    // Eight bits: the 16 above, then a 6 × 6 × 6 colour cube, then grays.
    QVector<QRgb> palette = sixteen;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(qRgb(r * 51, g * 51, b * 51));
    // The 16 fixed colours and 216 cube entries leave 24 grays to reach 256, running from 8 to 238
    // in steps of 10.
    for (int i = 0; palette.size() < 256; ++i)
        palette.push_back(qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
    return palette;
}

QRgb nearest_in_palette(QRgb colour, const QVector<QRgb>& palette)
{
    // Squared RGB distance, the first entry winning ties; an empty palette returns the colour
    // itself. For 0x7F7F7F among the sixteen colours, gray 128 is nearest at distance 3.
    QRgb best = palette.isEmpty() ? colour : palette.front();
    int best_distance = INT32_MAX;
    for (QRgb entry : palette) {
        const int dr = qRed(entry) - qRed(colour), dg = qGreen(entry) - qGreen(colour), db = qBlue(entry) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = entry;
        }
    }
    return best;
}

std::optional<DecodedBmp> decode_bmp(const std::string& bytes)
{
    // Anything shorter than the 14-byte file header plus the 40-byte info header, or not starting
    // with BM, goes to Qt.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return decode_with_qt(bytes);
    // Fields are read at their fixed offsets in the file and info headers; a negative height marks
    // rows stored top down.
    const uint32_t data_offset = u32_at(bytes, 10);
    const uint32_t header_size = u32_at(bytes, 14);
    const int32_t width = static_cast<int32_t>(u32_at(bytes, 18));
    const int32_t raw_height = static_cast<int32_t>(u32_at(bytes, 22));
    const int bits = u16_at(bytes, 28);
    const uint32_t compression = u32_at(bytes, 30);
    // Other header sizes, compressed data, zero or oversized dimensions and other depths are left
    // to Qt.
    if (header_size != 40 || compression != 0 || width <= 0 || raw_height == 0 || width > 65535 ||
        std::abs(raw_height) > 65535 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return decode_with_qt(bytes);
    const int height = std::abs(raw_height);
    DecodedBmp result;
    BmpInfo& info = result.info;
    info.bits = bits;
    info.size_image_zero = u32_at(bytes, 34) == 0;
    info.x_pixels_per_metre = static_cast<int32_t>(u32_at(bytes, 38));
    info.y_pixels_per_metre = static_cast<int32_t>(u32_at(bytes, 42));
    info.colours_used = u32_at(bytes, 46);
    info.colours_important = u32_at(bytes, 50);
    info.top_down = raw_height < 0;
    if (bits <= 8) {
        // A colours_used of 0 means the full 2^bits entries; more than that, or a table running
        // past the data, makes the decode fail here with no fallback to Qt.
        const uint32_t entries = info.colours_used ? info.colours_used : (1u << bits);
        if (entries > (1u << bits) || 54 + static_cast<size_t>(entries) * 4 > bytes.size())
            return std::nullopt;
        for (uint32_t i = 0; i < entries; ++i) {
            const size_t at = 54 + i * 4;
            // Entries are stored blue, green, red and a pad byte, straight after the 54 header
            // bytes.
            info.palette.push_back(qRgb(static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]),
                                        static_cast<uint8_t>(bytes[at])));
        }
    }
    const size_t stride = row_bytes(width, bits);
    // Both bounds are tested before the pixel loop, so each row read below lies inside bytes; a
    // short file yields nullopt.
    if (data_offset > bytes.size() || stride * height > bytes.size() - data_offset)
        return std::nullopt;
    result.image = QImage(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        // Bottom-up files store the last image line first: with a height of 3, file row 0 lands on
        // y = 2.
        const int y = info.top_down ? row : height - 1 - row;
        const auto* src = reinterpret_cast<const uint8_t*>(bytes.data()) + data_offset + stride * row;
        QRgb* line = reinterpret_cast<QRgb*>(result.image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb p = 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int per_byte = 8 / bits;
                // Pixels are packed from the high bits: at 4 bits, x = 2 uses the high nibble of
                // src[1] (shift 4) and x = 3 its low nibble (shift 0). An index past the palette
                // gives black.
                const int shift = 8 - bits * (x % per_byte + 1);
                const uint32_t index = (src[x / per_byte] >> shift) & ((1u << bits) - 1);
                p = index < static_cast<uint32_t>(info.palette.size()) ? info.palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const uint16_t v = static_cast<uint16_t>(src[x * 2] | src[x * 2 + 1] << 8);
                // Five bits per channel, red from bit 10, then green, then blue, scaled so that 31
                // becomes 255.
                p = qRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24: p = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
            // The fourth byte of a 32-bit pixel is ignored, and each pixel is made opaque below.
            case 32: p = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]); break;
            }
            line[x] = 0xFF000000 | p;
        }
    }
    return result;
}

std::string encode_bmp(const QImage& source, const BmpInfo& info)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height(), bits = info.bits;
    QVector<QRgb> palette = info.palette;
    // An indexed depth with no palette gets the default one, which is then written as the colour
    // table.
    if (bits <= 8 && palette.isEmpty())
        palette = default_palette(bits);
    const uint32_t palette_bytes = bits <= 8 ? static_cast<uint32_t>(palette.size()) * 4 : 0;
    const size_t stride = row_bytes(width, bits);
    const uint32_t image_size = static_cast<uint32_t>(stride * height);
    const uint32_t data_offset = 54 + palette_bytes;
    std::string out;
    out.reserve(data_offset + image_size);
    out += "BM";
    put_u32(out, data_offset + image_size);
    put_u32(out, 0);
    put_u32(out, data_offset);
    put_u32(out, 40);
    put_u32(out, static_cast<uint32_t>(width));
    // Top-down images are written with a negative height, the same sign decode_bmp reads them by.
    put_u32(out, static_cast<uint32_t>(info.top_down ? -height : height));
    put_u16(out, 1);
    put_u16(out, static_cast<uint16_t>(bits));
    put_u32(out, 0);
    // The image size field is written as 0 when the decoded header had 0 there, so the header
    // keeps that field.
    put_u32(out, info.size_image_zero ? 0 : image_size);
    put_u32(out, static_cast<uint32_t>(info.x_pixels_per_metre));
    put_u32(out, static_cast<uint32_t>(info.y_pixels_per_metre));
    put_u32(out, bits <= 8 ? info.colours_used : 0);
    put_u32(out, bits <= 8 ? info.colours_important : 0);
    for (QRgb entry : (bits <= 8 ? palette : QVector<QRgb>{})) {
        out.push_back(static_cast<char>(qBlue(entry)));
        out.push_back(static_cast<char>(qGreen(entry)));
        out.push_back(static_cast<char>(qRed(entry)));
        out.push_back(0);
    }
    std::string row(stride, '\0');
    for (int r = 0; r < height; ++r) {
        const int y = info.top_down ? r : height - 1 - r;
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Each row must be cleared because indexed pixels are ORed into their bytes; this also
        // leaves the padding bytes at zero.
        std::fill(row.begin(), row.end(), '\0');
        auto* dst = reinterpret_cast<uint8_t*>(row.data());
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const QRgb nearest = nearest_in_palette(p, palette);
                // The first position of the nearest colour in the palette is the index written,
                // packed high bits first as decode_bmp reads it.
                const int index = static_cast<int>(palette.indexOf(nearest));
                const int per_byte = 8 / bits;
                dst[x / per_byte] |= static_cast<uint8_t>(index << (8 - bits * (x % per_byte + 1)));
                break;
            }
            case 16: {
                // Each channel keeps its top five bits, so red 255 becomes 31.
                const uint16_t v = static_cast<uint16_t>((qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | qBlue(p) >> 3);
                dst[x * 2] = static_cast<uint8_t>(v);
                dst[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 32:
                dst[x * 4] = static_cast<uint8_t>(qBlue(p));
                dst[x * 4 + 1] = static_cast<uint8_t>(qGreen(p));
                dst[x * 4 + 2] = static_cast<uint8_t>(qRed(p));
                break;
            // 24 bits and any other depth fall here, written blue, green, red.
            default:
                dst[x * 3] = static_cast<uint8_t>(qBlue(p));
                dst[x * 3 + 1] = static_cast<uint8_t>(qGreen(p));
                dst[x * 3 + 2] = static_cast<uint8_t>(qRed(p));
                break;
            }
        }
        out += row;
    }
    return out;
}

}
