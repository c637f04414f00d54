/*
 * Qt image handler that decodes PCX pictures. canRead and option peek at the header without
 * consuming it. read parses the header, fetches any trailing 256-colour palette, and checks that
 * the remaining bytes can hold the picture. It then allocates the QImage within the handler's
 * allocation limit, decodes every scanline through one RleReader and converts each row with a
 * PcxLayout. Every refusal logs its reason under the telvanor.pcx category and returns false,
 * leaving *image untouched.
 */
#include "pcxhandler.h"

#include "pcxheader.h"
#include "pcxlayout.h"
#include "rlereader.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QVariant>

#include <vector>

Q_LOGGING_CATEGORY(lcPcx, "telvanor.pcx")

namespace {

constexpr char PaletteMarker = 0x0c;
// The marker byte plus 256 RGB triples.
constexpr qint64 TrailingPaletteBytes = 1 + 768;

bool refuse(const QString &reason)
{
    qCWarning(lcPcx, "PCX picture refused: %s", qPrintable(reason));
    return false;
}

// The palette of 256-colour pictures sits in the last 769 bytes, after a marker byte;
// without it the picture is grey. Leaves the device where it was.
QByteArray readTrailingPalette(QIODevice *source, qint64 fileEnd)
{
    const qint64 here = source->pos();
    // A file too short to hold a palette after the current position, or a device that can't seek
    // there, gets no palette.
    if (fileEnd - here < TrailingPaletteBytes || !source->seek(fileEnd - TrailingPaletteBytes))
        return {};
    QByteArray palette = source->read(TrailingPaletteBytes);
    // Restores the position so the encoded data is read from just after the header.
    source->seek(here);
    if (palette.size() != TrailingPaletteBytes || palette.at(0) != PaletteMarker)
        return {};
    // Drops the marker, leaving the 768 bytes that colourTable expects.
    return palette.mid(1);
}

} // namespace

bool PcxHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("pcx");
    return true;
}

bool PcxHandler::canRead(QIODevice *device)
{
    // peek leaves the device position unchanged, so a later read still starts at the header.
    return device && PcxHeader::parse(device->peek(PcxHeader::Size)).has_value();
}

bool PcxHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant PcxHandler::option(ImageOption option) const
{
    if (option != Size || !device())
        return {};
    const auto header = PcxHeader::parse(device()->peek(PcxHeader::Size));
    return header ? QVariant(header->size()) : QVariant();
}

bool PcxHandler::read(QImage *image)
{
    QIODevice *source = device();
    if (!source)
        return refuse(QStringLiteral("nothing to read from"));
    // A random-access device is decoded in place; a sequential one is buffered whole first.
    if (!source->isSequential())
        return decode(source, image);
    // The checks against the file's length, and the trailing palette, need the whole of it at hand.
    QByteArray whole = source->readAll();
    QBuffer buffer(&whole);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, image);
}

bool PcxHandler::decode(QIODevice *source, QImage *image) const
{
    QString reason;
    const auto header = PcxHeader::parse(source->read(PcxHeader::Size), &reason);
    if (!header)
        return refuse(reason);
    const PcxLayout layout(*header);

    // The device's total length; in the buffered case, the length of the whole stream read.
    const qint64 fileEnd = source->size();
    const QByteArray trailingPalette = layout.usesTrailingPalette() ? readTrailingPalette(source, fileEnd) : QByteArray();
    // Everything after the header, less the palette when one was found: a 10000-byte file with a
    // palette gives 10000 − 128 − 769 = 9103 encoded bytes.
    const qint64 encodedBytes = fileEnd - source->pos() - (trailingPalette.isEmpty() ? 0 : TrailingPaletteBytes);
    // Rejects cheaply before allocating, so a header claiming a huge picture in a tiny file fails
    // here.
    if (encodedBytes < header->minimumEncodedBytes())
        return refuse(QStringLiteral("%1 bytes of data cannot hold a %2×%3 picture")
                          .arg(encodedBytes).arg(header->width()).arg(header->height()));

    QImage result;
    if (!allocateImage(header->size(), layout.imageFormat(), &result))
        return refuse(QStringLiteral("a %1×%2 picture exceeds the memory allowed for one picture")
                          .arg(header->width()).arg(header->height()));
    // Empty for the RGB formats, which need no table.
    result.setColorTable(layout.colourTable(trailingPalette));

    // The reader stops at encodedBytes, so it never consumes the trailing palette.
    RleReader rle(source, encodedBytes);
    // One buffer for all planes of a row, reused for each row.
    std::vector<uchar> scanline(header->scanlineBytes());
    for (int y = 0; y < header->height(); ++y) {
        if (!rle.decode(scanline.data(), qsizetype(scanline.size())))
            return refuse(QStringLiteral("the data ends in row %1 of %2").arg(y + 1).arg(header->height()));
        layout.convertRow(scanline.data(), result.scanLine(y));
    }
    // A run still unfinished after the last row spills past the picture, so the file is refused.
    if (rle.pendingRunBytes() > 0)
        return refuse(QStringLiteral("a run reaches %1 bytes past the end of the picture").arg(rle.pendingRunBytes()));

    *image = std::move(result);
    return true;
}
