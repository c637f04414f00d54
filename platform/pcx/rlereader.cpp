/*
 * Decodes PCX run-length data through a 64 KiB buffer refilled from the device, never reading past
 * the encoded byte count. A byte at or above 0xC0 starts a run whose length is its low six bits
 * and whose value is the byte after it; any other byte is a literal. Run state persists between
 * decode calls, so a run that overflows one request finishes in the next.
 */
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
    uchar *const outEnd = out + count;
    while (out != outEnd) {
        if (m_runLeft > 0) {
            // Finishes a run carried over from an earlier call or an earlier pass first.
            const qsizetype n = std::min<qsizetype>(outEnd - out, m_runLeft);
            std::memset(out, m_runValue, n);
            out += n;
            m_runLeft -= int(n);
            continue;
        }
        if (m_next == m_end && !refill())
            return false;

        // The bulk: every code with its value byte already buffered.
        const uchar *in = m_next;
        // Requiring two buffered bytes guarantees that a run's value byte is in the buffer here.
        while (out != outEnd && m_end - in >= 2) {
            const uchar code = *in;
            if (code < RunMarker) {
                *out++ = code;
                ++in;
                continue;
            }
            const int length = code & 0x3f;
            const uchar value = in[1];
            in += 2;
            // Code 0xC5 then value 7, with room for 3 bytes, writes three 7s and leaves 2 in
            // m_runLeft.
            const int fits = int(std::min<qsizetype>(length, outEnd - out));
            for (int i = 0; i < fits; ++i)
                out[i] = value;
            out += fits;
            m_runLeft = length - fits;
            m_runValue = value;
        }
        m_next = in;
        // Otherwise exactly one buffered byte remains and output still has room.
        if (out == outEnd || m_runLeft > 0 || m_next == m_end)
            continue;

        // The chunk's last byte: a literal, or a run whose value is in the next chunk.
        const uchar code = *m_next++;
        if (code < RunMarker) {
            *out++ = code;
            continue;
        }
        if (!refill())
            return false;
        m_runLeft = code & 0x3f;
        m_runValue = *m_next++;
    }
    return true;
}

bool RleReader::refill()
{
    const qint64 wanted = std::min<qint64>(m_encodedLeft, qint64(m_buffer.size()));
    // Zero once the encoded bytes are used up, so decode reports that the data ended.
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
