/*
 * Validates the fixed 128-byte PCX header and extracts its fields. It checks the manufacturer,
 * version and encoding bytes first. It then requires a bits-per-pixel and plane combination the
 * layout code can convert, a non-empty signed window, and a line length wide enough for the width.
 * Each failure fills *reason when one is given and yields an empty optional.
 */
#include "pcxheader.h"

#include <QtEndian>

namespace {

constexpr uchar Manufacturer = 0x0a;
constexpr uchar RunLengthEncoded = 1;

bool isKnownVersion(int version)
{
    return version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
}

bool isSupportedLayout(int bitsPerPixel, int planes)
{
    switch (bitsPerPixel) {
    case 1:
        // 1-bit pictures in 1 to 4 planes give up to 16 palette indices.
        return planes >= 1 && planes <= 4;
    case 2:
    case 4:
        return planes == 1;
    case 8:
        // 8 bits in 1 plane is paletted; 3 and 4 planes are RGB and RGBA.
        return planes == 1 || planes == 3 || planes == 4;
    default:
        return false;
    }
}

std::optional<PcxHeader> refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return std::nullopt;
}

} // namespace

std::optional<PcxHeader> PcxHeader::parse(const QByteArray &bytes, QString *reason)
{
    if (bytes.size() < Size)
        return refuse(reason, QStringLiteral("the file is shorter than a PCX header"));
    // The length was checked above, so offsets up to 127 are in range.
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    if (raw[0] != Manufacturer)
        return refuse(reason, QStringLiteral("not a PCX file"));
    if (!isKnownVersion(raw[1]))
        return refuse(reason, QStringLiteral("unknown PCX version %1").arg(raw[1]));
    if (raw[2] != RunLengthEncoded)
        return refuse(reason, QStringLiteral("unknown PCX encoding %1").arg(raw[2]));

    PcxHeader header;
    header.m_version = raw[1];
    header.m_bitsPerPixel = raw[3];
    // Plane count is read from offset 65, past the 48-byte header palette at offsets 16 to 63.
    header.m_planes = raw[65];
    if (!isSupportedLayout(header.m_bitsPerPixel, header.m_planes))
        return refuse(reason, QStringLiteral("unsupported PCX layout: %1 bits per pixel in %2 planes")
                                  .arg(header.m_bitsPerPixel).arg(header.m_planes));

    // The window is signed: writers store a negative origin for pictures placed left of or above the screen.
    const int xMin = qFromLittleEndian<qint16>(raw + 4);
    const int yMin = qFromLittleEndian<qint16>(raw + 6);
    const int xMax = qFromLittleEndian<qint16>(raw + 8);
    const int yMax = qFromLittleEndian<qint16>(raw + 10);
    if (xMax < xMin || yMax < yMin)
        return refuse(reason, QStringLiteral("the PCX window %1,%2 to %3,%4 is empty").arg(xMin).arg(yMin).arg(xMax).arg(yMax));
    // Both bounds are inclusive: a window from 0,0 to 639,479 is 640×480.
    header.m_width = xMax - xMin + 1;
    header.m_height = yMax - yMin + 1;

    // Odd line lengths are outside the format's rules, but common writers (netpbm, ImageMagick) produce them.
    header.m_bytesPerLine = qFromLittleEndian<quint16>(raw + 66);
    // Rounded up to whole bytes: 17 pixels at 1 bit need 3 bytes.
    const qint64 neededBytesPerLine = (qint64(header.m_width) * header.m_bitsPerPixel + 7) / 8;
    if (header.m_bytesPerLine < neededBytesPerLine)
        return refuse(reason, QStringLiteral("%1 bytes per line cannot hold %2 pixels")
                                  .arg(header.m_bytesPerLine).arg(header.m_width));

    // 16 RGB triples, read by headerColour.
    header.m_headerPalette = bytes.mid(16, 48);
    return header;
}

QRgb PcxHeader::headerColour(int index) const
{
    // Index times three. colourTable asks for at most 1 << (bits × planes) header colours, which
    // isSupportedLayout keeps to 16 for the layouts that use this palette.
    const auto *entry = reinterpret_cast<const uchar *>(m_headerPalette.constData()) + 3 * index;
    return qRgb(entry[0], entry[1], entry[2]);
}
