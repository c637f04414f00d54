#include "rlereader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype ChunkBytes = 64 * 1024;
constexpr uchar RunMarker = 0xc0;

} // namespace

RleReader::RleReader(QIODevice *device, qint64 encodedBytes)
    : m_device(device)
    , m_encodedLeft(encodedBytes)
    , m_buffer(ChunkBytes)
{
}

bool RleReader::decode(uchar *out, qsizetype count)
{
    while (count > 0) {
        if (m_runLeft > 0) {
            const qsizetype n = std::min<qsizetype>(count, m_runLeft);
            std::memset(out, m_runValue, n);
            out += n;
            count -= n;
            m_runLeft -= int(n);
            continue;
        }
        if (m_next == m_end && !refill())
            return false;

        // Most bytes of a photograph are literals; copy a stretch of them at once.
        const uchar *literalEnd = m_next;
        const uchar *const scanEnd = m_next + std::min<qsizetype>(count, m_end - m_next);
        while (literalEnd != scanEnd && *literalEnd < RunMarker)
            ++literalEnd;
        const qsizetype literals = literalEnd - m_next;
        std::memcpy(out, m_next, literals);
        out += literals;
        count -= literals;
        m_next = literalEnd;
        if (m_next == m_end || count == 0)
            continue;

        m_runLeft = *m_next++ & 0x3f;
        if (m_next == m_end && !refill())
            return false;
        m_runValue = *m_next++;
    }
    return true;
}

bool RleReader::refill()
{
    const qint64 wanted = std::min<qint64>(m_encodedLeft, qint64(m_buffer.size()));
    if (wanted <= 0)
        return false;
    const qint64 got = m_device->read(reinterpret_cast<char *>(m_buffer.data()), wanted);
    if (got <= 0)
        return false;
    m_encodedLeft -= got;
    m_next = m_buffer.data();
    m_end = m_next + got;
    return true;
}
