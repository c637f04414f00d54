#include "picturereader.h"

#include "runtimeerror.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace {

// Pictures are held at up to four bytes a pixel; anything larger is refused from its header.
constexpr qint64 largestPicture = qint64(1) << 30;

const QByteArrayList readableFormats = {"bmp", "jpeg", "gif", "ico", "pcx"};

[[noreturn]] void refuse(const QString &why)
{
    throw RuntimeError(RuntimeError::InvalidPicture, why);
}

void checkSize(qint64 width, qint64 height, qint64 alreadyHeld = 0)
{
    if (alreadyHeld + width * height * 4 > largestPicture)
        throw RuntimeError(RuntimeError::OutOfMemory,
                           QStringLiteral("A picture of %1 × %2 pixels is more than the 1 GiB this "
                                          "program holds in memory")
                               .arg(width)
                               .arg(height));
}

// What a header claims, before anything is allocated for it. Heights may be negative
// (top-down bitmaps); an unknown size is left to the allocation limit.
void checkClaimedSize(QSize size, qint64 alreadyHeld = 0)
{
    if (size.width() == -1 && size.height() == -1)
        return;
    checkSize(qAbs(qint64(size.width())), qAbs(qint64(size.height())), alreadyHeld);
}

// Reads a seekable device forward from an offset in chunks, for the completeness checks.
class ByteScanner
{
public:
    ByteScanner(QIODevice &device, qint64 offset) : m_device(device), m_base(offset) {}

    // The next byte, or -1 at the end of the data.
    int next()
    {
        if (m_at == m_chunk.size() && !fill())
            return -1;
        return uchar(m_chunk.at(m_at++));
    }

    void skip(qint64 count)
    {
        if (count <= m_chunk.size() - m_at) {
            m_at += count;
            return;
        }
        m_base += m_at + count;
        m_chunk.clear();
        m_at = 0;
    }

    // Moves just past the next 0xFF byte; false when there is none.
    bool skipPastFF()
    {
        for (;;) {
            if (m_at == m_chunk.size() && !fill())
                return false;
            const char *from = m_chunk.constData() + m_at;
            const void *found = std::memchr(from, 0xFF, size_t(m_chunk.size() - m_at));
            if (found) {
                m_at += static_cast<const char *>(found) - from + 1;
                return true;
            }
            m_at = m_chunk.size();
        }
    }

private:
    bool fill()
    {
        m_base += m_chunk.size();
        m_at = 0;
        m_chunk = m_device.seek(m_base) ? m_device.read(64 * 1024) : QByteArray();
        return !m_chunk.isEmpty();
    }

    QIODevice &m_device;
    qint64 m_base;
    QByteArray m_chunk;
    qsizetype m_at = 0;
};

// libjpeg fills whatever is missing with grey and calls that a warning, so a cut-off JPEG
// would open as if whole. Walks the markers and the entropy-coded data up to the end marker.
bool jpegComplete(QIODevice &device, qint64 start)
{
    ByteScanner in(device, start);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return false;
    int marker = -1;
    for (;;) {
        if (marker < 0) {
            if (!in.skipPastFF())
                return false;
            do
                marker = in.next();
            while (marker == 0xFF);
            if (marker < 0)
                return false;
        }
        const int current = std::exchange(marker, -1);
        if (current == 0xD9)
            return true;
        if ((current >= 0xD0 && current <= 0xD8) || current == 0x01 || current == 0x00)
            continue;
        const int high = in.next(), low = in.next();
        if (low < 0 || (high << 8 | low) < 2)
            return false;
        in.skip((high << 8 | low) - 2);
        if (current != 0xDA)
            continue;
        // Inside scan data 0xFF is followed by a stuffed zero or a restart marker; anything
        // else ends the scan.
        while (marker < 0) {
            if (!in.skipPastFF())
                return false;
            int next;
            do
                next = in.next();
            while (next == 0xFF);
            if (next < 0)
                return false;
            if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                marker = next;
        }
    }
}

bool rleComplete(QIODevice &device, qint64 offset, bool fourBit, qint64 height)
{
    ByteScanner in(device, offset);
    qint64 lines = 0;
    for (;;) {
        const int count = in.next(), value = in.next();
        if (value < 0)
            return false;
        if (count != 0)
            continue;
        switch (value) {
        case 0:
            if (++lines >= height)
                return true;
            break;
        case 1:
            return true;
        case 2:
            if (in.next() < 0 || in.next() < 0)
                return false;
            break;
        default: {
            const qint64 bytes = fourBit ? (value + 1) / 2 : value;
            in.skip(bytes + (bytes & 1));
        }
        }
    }
}

// Qt's bitmap reader stops quietly where the data ends and leaves the remaining rows unset.
bool bmpComplete(QIODevice &device, qint64 start)
{
    if (!device.seek(start))
        return false;
    const QByteArray header = device.read(34);
    if (header.size() < 26)
        return false;
    const uchar *h = reinterpret_cast<const uchar *>(header.constData());
    const qint64 dataOffset = qFromLittleEndian<quint32>(h + 10);
    qint64 width, height, bitCount;
    quint32 compression = 0;
    if (qFromLittleEndian<quint32>(h + 14) == 12) {
        width = qFromLittleEndian<quint16>(h + 18);
        height = qFromLittleEndian<quint16>(h + 20);
        bitCount = qFromLittleEndian<quint16>(h + 24);
    } else {
        if (header.size() < 34)
            return false;
        width = qFromLittleEndian<qint32>(h + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(h + 22)));
        bitCount = qFromLittleEndian<quint16>(h + 28);
        compression = qFromLittleEndian<quint32>(h + 30);
    }
    if (width <= 0 || bitCount > 32)
        return true; // Qt refuses these itself
    const qint64 available = device.size() - start;
    switch (compression) {
    case 0: // uncompressed
    case 3: // bit fields
        return dataOffset + (width * bitCount + 31) / 32 * 4 * height <= available;
    case 1:
    case 2:
        return rleComplete(device, start + dataOffset, compression == 2, height);
    default:
        return true;
    }
}

bool complete(const QByteArray &format, QIODevice &device, qint64 start)
{
    const qint64 position = device.pos();
    const bool whole = format == "jpeg" ? jpegComplete(device, start)
                     : format == "bmp"  ? bmpComplete(device, start)
                                        : true;
    device.seek(position);
    return whole;
}

[[noreturn]] void refuseUnread(const QImageReader &reader)
{
    refuse(QStringLiteral("The picture cannot be read: %1").arg(reader.errorString()));
}

// Every image of the icon is kept, with the file's bytes, so that it can be written back as is.
Picture decodeIcon(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const int count = reader.imageCount();
    if (count <= 0)
        refuseUnread(reader);
    QList<QImage> images;
    qint64 held = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            refuseUnread(reader);
        checkClaimedSize(reader.size(), held);
        QImage image;
        if (!reader.read(&image))
            refuseUnread(reader);
        held += image.sizeInBytes();
        checkSize(0, 0, held);
        images.append(std::move(image));
    }
    return Picture(std::move(images), bytes);
}

Picture decodeSeekable(QIODevice &device)
{
    const qint64 start = device.pos();
    QByteArray format;
    {
        // Only the content decides: the save buttons write bitmaps under every extension.
        QImageReader probe(&device);
        probe.setDecideFormatFromContent(true);
        format = probe.format();
    }
    if (!device.seek(start))
        refuse(QStringLiteral("The file cannot be read: %1").arg(device.errorString()));
    if (!readableFormats.contains(format))
        refuse(QStringLiteral("The file is not a BMP, JPEG, GIF, ICO or PCX picture"));
    if (format == "ico")
        return decodeIcon(device.readAll());

    QImageReader reader(&device, format);
    reader.setAutoTransform(true);
    checkClaimedSize(reader.size());
    if (!complete(format, device, start))
        refuse(QStringLiteral("The file ends before its picture does"));
    QImage image;
    if (!reader.read(&image))
        refuseUnread(reader);
    return Picture(std::move(image));
}

} // namespace

Picture decodePicture(QIODevice &device)
{
    // Qt's default limit (128 MB) would refuse an ordinary 40-megapixel photo.
    static const bool limitRaised = [] {
        QImageReader::setAllocationLimit(int(largestPicture >> 20));
        return true;
    }();
    Q_UNUSED(limitRaised);

    if (!device.isReadable())
        throw RuntimeError(RuntimeError::PathFileAccessError,
                           QStringLiteral("The picture's source is not open for reading"));
    if (device.isSequential())
        return decodePicture(device.readAll());
    return decodeSeekable(device);
}

Picture decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodePicture(buffer);
}
