#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <QString>

#include <optional>

// The 128 bytes at the start of a PCX file, checked so that everything derived from them
// (sizes, palette size, scanline length) is safe to use without further checks.
class PcxHeader
{
public:
    static constexpr int Size = 128;

    // Empty when the bytes are not a header this reader can decode; *reason then says why.
    static std::optional<PcxHeader> parse(const QByteArray &bytes, QString *reason = nullptr);

    int version() const { return m_version; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    int planes() const { return m_planes; }
    int bytesPerLine() const { return m_bytesPerLine; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return {m_width, m_height}; }

    // One decoded scanline holds every plane of a row, one after the other.
    qint64 scanlineBytes() const { return qint64(m_bytesPerLine) * m_planes; }
    qint64 decodedBytes() const { return scanlineBytes() * m_height; }
    // A two-byte run yields at most 63 bytes, so no shorter encoding can hold the picture.
    qint64 minimumEncodedBytes() const { return (2 * decodedBytes() + 62) / 63; }

    // Colour of the 16-entry palette stored in the header.
    QRgb headerColour(int index) const;

private:
    int m_version = 0;
    int m_bitsPerPixel = 0;
    int m_planes = 0;
    int m_bytesPerLine = 0;
    int m_width = 0;
    int m_height = 0;
    QByteArray m_headerPalette;
};
