#pragma once

#include <QtGlobal>

#include <vector>

class QIODevice;

// Decodes PCX run-length data from a device as one stream, so runs that cross the end of
// a plane or a line carry over into the next one.
class RleReader
{
public:
    // Reads no more than encodedBytes from the device's current position.
    RleReader(QIODevice *device, qint64 encodedBytes);

    // Fills out with the next count decoded bytes; false when the data ends first.
    bool decode(uchar *out, qsizetype count);
    // Bytes of a run that reaches past everything decoded so far.
    int pendingRunBytes() const { return m_runLeft; }

private:
    bool refill();

    QIODevice *m_device;
    qint64 m_encodedLeft;
    std::vector<uchar> m_buffer;
    const uchar *m_next = nullptr;
    const uchar *m_end = nullptr;
    int m_runLeft = 0;
    uchar m_runValue = 0;
};
