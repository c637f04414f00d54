#include "pcxlayout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Byte i of entry b is bit 7-i of b: eight pixels of one bit plane, one byte each.
const std::array<quint64, 256> &bitSpreadTable()
{
    static const auto table = [] {
        std::array<quint64, 256> spread{};
        for (int b = 0; b < 256; ++b) {
            uchar pixels[8];
            for (int i = 0; i < 8; ++i)
                pixels[i] = (b >> (7 - i)) & 1;
            std::memcpy(&spread[b], pixels, 8);
        }
        return spread;
    }();
    return table;
}

} // namespace

PcxLayout::PcxLayout(const PcxHeader &header)
    : m_header(header)
{
}

QImage::Format PcxLayout::imageFormat() const
{
    if (m_header.bitsPerPixel() == 1 && m_header.planes() == 1)
        return QImage::Format_Mono;
    if (m_header.bitsPerPixel() == 8 && m_header.planes() == 3)
        return QImage::Format_RGB32;
    if (m_header.bitsPerPixel() == 8 && m_header.planes() == 4)
        return QImage::Format_ARGB32;
    return QImage::Format_Indexed8;
}

bool PcxLayout::usesTrailingPalette() const
{
    return m_header.bitsPerPixel() == 8 && m_header.planes() == 1;
}

QList<QRgb> PcxLayout::colourTable(const QByteArray &trailingPalette) const
{
    QList<QRgb> table;
    if (usesTrailingPalette()) {
        const auto *rgb = reinterpret_cast<const uchar *>(trailingPalette.constData());
        const bool grey = trailingPalette.size() < 3 * 256;
        for (int i = 0; i < 256; ++i)
            table.append(grey ? qRgb(i, i, i) : qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
        return table;
    }
    if (imageFormat() != QImage::Format_Indexed8 && imageFormat() != QImage::Format_Mono)
        return table;

    // Two-bit pictures take their four colours from the header like the others; the CGA
    // background/palette-select encoding of old files is not interpreted.
    const int colours = 1 << (m_header.bitsPerPixel() * m_header.planes());
    for (int i = 0; i < colours; ++i)
        table.append(m_header.headerColour(i));
    // Some writers leave the header palette of monochrome pictures zeroed; netpbm reads those as black on white.
    if (colours == 2 && table[0] == table[1])
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return table;
}

void PcxLayout::convertRow(const uchar *scanline, uchar *row) const
{
    const int width = m_header.width();
    switch (m_header.bitsPerPixel() * 8 + m_header.planes()) {
    case 1 * 8 + 1:
        std::memcpy(row, scanline, (width + 7) / 8);
        return;
    case 2 * 8 + 1:
        for (int x = 0; x < width; ++x)
            row[x] = (scanline[x / 4] >> (6 - 2 * (x % 4))) & 0x03;
        return;
    case 4 * 8 + 1:
        for (int x = 0; x < width; ++x)
            row[x] = (scanline[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f;
        return;
    case 8 * 8 + 1:
        std::memcpy(row, scanline, width);
        return;
    case 8 * 8 + 3:
    case 8 * 8 + 4:
        interleaveChannels(scanline, row);
        return;
    default:
        combineBitPlanes(scanline, row);
    }
}

// Planes hold red, green, blue and, when there is a fourth, alpha.
void PcxLayout::interleaveChannels(const uchar *scanline, uchar *row) const
{
    const int width = m_header.width();
    const int bytesPerLine = m_header.bytesPerLine();
    const uchar *red = scanline;
    const uchar *green = red + bytesPerLine;
    const uchar *blue = green + bytesPerLine;
    auto *pixels = reinterpret_cast<QRgb *>(row);
    if (m_header.planes() == 4) {
        const uchar *alpha = blue + bytesPerLine;
        for (int x = 0; x < width; ++x)
            pixels[x] = uint(alpha[x]) << 24 | uint(red[x]) << 16 | uint(green[x]) << 8 | blue[x];
    } else {
        for (int x = 0; x < width; ++x)
            pixels[x] = 0xff000000u | uint(red[x]) << 16 | uint(green[x]) << 8 | blue[x];
    }
}

// One bit from each plane makes a pixel's palette index, the first plane holding the lowest bit.
void PcxLayout::combineBitPlanes(const uchar *scanline, uchar *row) const
{
    const auto &spread = bitSpreadTable();
    const int width = m_header.width();
    const int bytesPerLine = m_header.bytesPerLine();
    const int planes = m_header.planes();
    for (int x = 0; x < width; x += 8) {
        quint64 indices = 0;
        for (int plane = 0; plane < planes; ++plane)
            indices |= spread[scanline[plane * bytesPerLine + x / 8]] << plane;
        std::memcpy(row + x, &indices, std::min(8, width - x));
    }
}
