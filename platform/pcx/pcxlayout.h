#pragma once

#include "pcxheader.h"

#include <QImage>
#include <QList>

// How the decoded scanlines of one PCX layout become rows of a QImage.
class PcxLayout
{
public:
    explicit PcxLayout(const PcxHeader &header);

    QImage::Format imageFormat() const;
    // Needs the 256-colour palette stored after the picture data.
    bool usesTrailingPalette() const;
    // trailingPalette is the 768 bytes after the 0x0C marker, or empty when the file has none.
    QList<QRgb> colourTable(const QByteArray &trailingPalette) const;
    // scanline holds every plane of one row, bytesPerLine bytes each; padding past the width is dropped.
    void convertRow(const uchar *scanline, uchar *row) const;

private:
    void interleaveChannels(const uchar *scanline, uchar *row) const;
    void combineBitPlanes(const uchar *scanline, uchar *row) const;

    PcxHeader m_header;
};
