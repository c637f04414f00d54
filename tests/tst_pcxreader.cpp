/*
 * Exercises the built-in PCX image plugin through QImageReader. Hand-made files come from
 * header(), which writes a 128-byte header, followed by run-length data in which a byte of 0xc0
 * plus n repeats the next byte n times. Fixture files come with PNG references to compare pixels
 * against. Each good layout is read once from a file and again from SequentialDevice, which cannot
 * seek. Bad files must fail with a warning naming the reason, both when PCX is forced and when the
 * format is decided from content.
 */
#include "fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>

namespace {

QString pcxFixture(const QString &name)
{
    return fixture(QStringLiteral("pcx/") + name);
}

QByteArray pcxFixtureBytes(const QString &name)
{
    return fixtureBytes(QStringLiteral("pcx/") + name);
}

// Like a pipe: no seeking, no size.
class SequentialDevice : public QIODevice
{
public:
    // Opens itself read-only, so a reader can be handed the device straight away.
    explicit SequentialDevice(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // The base class's count is added because QIODevice may hold bytes it has already read ahead
    // into its own buffer.
    qint64 bytesAvailable() const override { return m_data.size() - m_offset + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Returns 0 once every byte has been handed out.
        const qint64 n = std::min(maxSize, qint64(m_data.size()) - m_offset);
        std::memcpy(data, m_data.constData() + m_offset, n);
        m_offset += n;
        return n;
    }
    // Writing always fails; the device is only ever open for reading.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
};

// Header fields the tests vary; the defaults give one 8-bit plane and a single-pixel window.
struct Header
{
    int bitsPerPixel = 8;
    int planes = 1;
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
    int bytesPerLine = 0;
};

QByteArray header(const Header &h)
{
    // Every byte not set below stays zero.
    QByteArray bytes(128, '\0');
    auto *raw = reinterpret_cast<uchar *>(bytes.data());
    // Offsets 0, 1 and 2 hold the manufacturer, version and encoding bytes that
    // refusesBadHeader_data patches; these values pass the reader's checks.
    raw[0] = 0x0a;
    raw[1] = 5;
    raw[2] = 1;
    raw[3] = uchar(h.bitsPerPixel);
    // Window corners are signed 16-bit little-endian values, so an xMin of -32768 fits;
    // bytesPerLine is unsigned.
    qToLittleEndian<qint16>(qint16(h.xMin), raw + 4);
    qToLittleEndian<qint16>(qint16(h.yMin), raw + 6);
    qToLittleEndian<qint16>(qint16(h.xMax), raw + 8);
    qToLittleEndian<qint16>(qint16(h.yMax), raw + 10);
    raw[65] = uchar(h.planes);
    qToLittleEndian<quint16>(quint16(h.bytesPerLine), raw + 66);
    return bytes;
}

// Takes bytes by value and overwrites them from offset onward; offset plus the number of values
// must stay within bytes.
QByteArray patched(QByteArray bytes, int offset, std::initializer_list<uchar> values)
{
    for (uchar value : values)
        bytes[offset++] = char(value);
    return bytes;
}

// Without a format given, the reader must recognise PCX from the first bytes alone.
QImage readByContent(QIODevice *device)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QImage asArgb(const QImage &image)
{
    // Converting both sides to ARGB32 lets pixels be compared whatever format each image has.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPcxReader : public QObject
{
    Q_OBJECT

private slots:
    void pluginIsBuiltIn();
    void readsLayout_data();
    void readsLayout();
    void recognisedByContent_data();
    void recognisedByContent();
    void sizeComesFromHeaderAlone();
    void runsAcrossReadChunks();
    void honoursAllocationLimit();
    void refusesBadHeader_data();
    void refusesBadHeader();
    void refusesBadData_data();
    void refusesBadData();
};

void TestPcxReader::pluginIsBuiltIn()
{
    QVERIFY(QImageReader::supportedImageFormats().contains("pcx"));
}

void TestPcxReader::readsLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("1 bit, header palette") << "mono-palette" << QImage::Format_Mono;
    QTest::newRow("1 bit, black and white") << "mono-black-white" << QImage::Format_Mono;
    QTest::newRow("1 bit, zeroed palette") << "mono-blank-palette" << QImage::Format_Mono;
    QTest::newRow("1 bit x 2 planes") << "planes2" << QImage::Format_Indexed8;
    QTest::newRow("1 bit x 3 planes") << "planes3" << QImage::Format_Indexed8;
    QTest::newRow("1 bit x 4 planes") << "planes4" << QImage::Format_Indexed8;
    QTest::newRow("2 bits") << "packed2" << QImage::Format_Indexed8;
    QTest::newRow("4 bits") << "packed4" << QImage::Format_Indexed8;
    QTest::newRow("8 bits, palette at end") << "indexed8" << QImage::Format_Indexed8;
    QTest::newRow("8 bits, palette at end, ImageMagick") << "imagemagick-indexed8" << QImage::Format_Indexed8;
    QTest::newRow("8 bits, no palette") << "grey8" << QImage::Format_Indexed8;
    QTest::newRow("8 bits x 3 planes") << "rgb24" << QImage::Format_RGB32;
    QTest::newRow("8 bits x 3 planes, ImageMagick") << "imagemagick-rgb24" << QImage::Format_RGB32;
    QTest::newRow("8 bits x 3 planes, runs across lines") << "long-runs" << QImage::Format_RGB32;
    QTest::newRow("8 bits x 4 planes") << "rgba32" << QImage::Format_ARGB32;
    QTest::newRow("negative window origin") << "window-offset" << QImage::Format_Indexed8;
}

void TestPcxReader::readsLayout()
{
    QFETCH(QString, name);
    QFETCH(QImage::Format, format);
    // Each fixture pairs name.pcx with name.png, which holds the expected pixels.
    const QImage reference(pcxFixture(name + ".png"));
    QVERIFY(!reference.isNull());

    QImageReader reader(pcxFixture(name + ".pcx"));
    reader.setDecideFormatFromContent(true);
    // size() is asked before read(), so it must come from the header alone.
    QCOMPARE(reader.size(), reference.size());
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // The format is checked on its own because asArgb would hide it: 1-bit layouts must stay
    // Format_Mono, other indexed ones Indexed8, 3 planes RGB32, 4 planes ARGB32.
    QCOMPARE(image.format(), format);
    QCOMPARE(asArgb(image), asArgb(reference));

    // The same bytes through a device with no seeking and no size must decode to the same pixels.
    SequentialDevice pipe(pcxFixtureBytes(name + ".pcx"));
    QCOMPARE(asArgb(readByContent(&pipe)), asArgb(reference));
}

void TestPcxReader::recognisedByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    // The names carry other formats' extensions or none, so only the content can point to PCX.
    for (const char *fileName : {"picture.bmp", "picture.jpg", "picture.gif", "picture.ico", "picture"}) {
        QTest::addRow("rgb24 as %s", fileName) << "rgb24" << fileName;
        QTest::addRow("mono as %s", fileName) << "mono-palette" << fileName;
    }
}

void TestPcxReader::recognisedByContent()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    QVERIFY(QFile::copy(pcxFixture(name + ".pcx"), path));

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("pcx"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(asArgb(image), asArgb(QImage(pcxFixture(name + ".png"))));
}

void TestPcxReader::sizeComesFromHeaderAlone()
{
    QBuffer buffer;
    // Only the 128-byte header is present, with no picture data.
    buffer.setData(pcxFixtureBytes("rgb24.pcx").left(128));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QCOMPARE(reader.size(), QSize(37, 23));
    // Reading the size must leave the device where it was, so a later read() still starts at the
    // header.
    QCOMPARE(buffer.pos(), 0);
}

// Encoded data is read in chunks of 64 KiB; here a run's count and value lie on either side
// of the first chunk's end.
void TestPcxReader::runsAcrossReadChunks()
{
    const int width = 100;
    const int height = 700;
    QByteArray encoded;
    QByteArray decoded;
    // 65535 literal bytes, each below 0xc0 so none is taken as a run count, put the run's count
    // byte at index 65535 of the data and its value at 65536.
    for (int i = 0; i < 65535; ++i)
        encoded.append(char(i % 0xc0));
    decoded = encoded;
    // 0xc5 is a run of 5, so the decoded side gains five 0xee bytes.
    encoded.append("\xc5\xee", 2);
    decoded.append(QByteArray(5, '\xee'));
    // Literals fill the rest up to 100 × 700 = 70000 bytes, one 8-bit plane with no palette.
    while (decoded.size() < width * height) {
        const char literal = char(decoded.size() % 0xc0);
        encoded.append(literal);
        decoded.append(literal);
    }
    QByteArray file = header({.xMax = width - 1, .yMax = height - 1, .bytesPerLine = width}) + encoded;

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = readByContent(&buffer);
    QCOMPARE(image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        QVERIFY2(std::equal(image.constScanLine(y), image.constScanLine(y) + width, reinterpret_cast<const uchar *>(decoded.constData()) + y * width),
                 qPrintable(QStringLiteral("row %1").arg(y)));
    // Pixel (35, 655) is decoded index 655 × 100 + 35 = 65535, the first byte of the run, and a
    // value shows as the grey of that level.
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(35, 655), qRgb(0xee, 0xee, 0xee));
}

void TestPcxReader::honoursAllocationLimit()
{
    // 1000 x 1000 pixels of RGB32 take about 4 MB.
    const int side = 1000;
    QByteArray encoded;
    // Each pair 0xf2, 0x7f is a run of 50 bytes of 0x7f, so 60000 pairs cover 3 planes of 1000 ×
    // 1000.
    for (qint64 left = qint64(side) * side * 3; left > 0; left -= 50)
        encoded.append("\xf2\x7f", 2);
    const QByteArray file = header({.planes = 3, .xMax = side - 1, .yMax = side - 1, .bytesPerLine = side}) + encoded;

    // The guard restores the process-wide limit even when a check below returns early.
    const int limit = QImageReader::allocationLimit();
    auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });

    // The limit is in megabytes: 3 is below the roughly 4 MB the RGB32 result needs, and 5 is
    // above it.
    QImageReader::setAllocationLimit(3);
    QBuffer small;
    small.setData(file);
    small.open(QIODevice::ReadOnly);
    // ignoreMessage also fails the test if the refusal warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PCX picture refused: .*exceeds the memory"));
    QVERIFY(readByContent(&small).isNull());

    QImageReader::setAllocationLimit(5);
    QBuffer enough;
    enough.setData(file);
    enough.open(QIODevice::ReadOnly);
    const QImage image = readByContent(&enough);
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(image.pixel(side - 1, side - 1), qRgb(0x7f, 0x7f, 0x7f));
}

void TestPcxReader::refusesBadHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QByteArray mono = pcxFixtureBytes("mono-palette.pcx");
    const QByteArray packed2 = pcxFixtureBytes("packed2.pcx");
    const QByteArray rgb = pcxFixtureBytes("rgb24.pcx");

    // Each row takes a good fixture and breaks one header field; reason is text the warning must
    // contain.
    QTest::newRow("zero bytes") << QByteArray() << "shorter than a PCX header";
    QTest::newRow("half a header") << rgb.left(64) << "shorter than a PCX header";
    QTest::newRow("manufacturer") << patched(rgb, 0, {0x0b}) << "not a PCX file";
    QTest::newRow("version 1") << patched(rgb, 1, {1}) << "unknown PCX version 1";
    QTest::newRow("version 6") << patched(rgb, 1, {6}) << "unknown PCX version 6";
    QTest::newRow("encoding 0") << patched(rgb, 2, {0}) << "unknown PCX encoding 0";
    QTest::newRow("encoding 2") << patched(rgb, 2, {2}) << "unknown PCX encoding 2";
    QTest::newRow("3 bits") << patched(mono, 3, {3}) << "3 bits per pixel in 1 planes";
    QTest::newRow("16 bits") << patched(rgb, 3, {16}) << "16 bits per pixel in 3 planes";
    QTest::newRow("8 bits x 2 planes") << patched(rgb, 65, {2}) << "8 bits per pixel in 2 planes";
    QTest::newRow("8 bits x 5 planes") << patched(rgb, 65, {5}) << "8 bits per pixel in 5 planes";
    QTest::newRow("1 bit x 5 planes") << patched(mono, 65, {5}) << "1 bits per pixel in 5 planes";
    QTest::newRow("2 bits x 3 planes") << patched(packed2, 65, {3}) << "2 bits per pixel in 3 planes";
    QTest::newRow("4 bits x 4 planes") << patched(pcxFixtureBytes("packed4.pcx"), 65, {4}) << "4 bits per pixel in 4 planes";
    QTest::newRow("no planes") << patched(rgb, 65, {0}) << "8 bits per pixel in 0 planes";
    // Six bytes from offset 4 set xMin 10, yMin 0 and xMax 9; yMax stays 22 from the 37 × 23
    // fixture.
    QTest::newRow("xmax < xmin") << patched(rgb, 4, {10, 0, 0, 0, 9, 0}) << "window 10,0 to 9,22 is empty";
    // 0xffff at offset 10 reads as a signed yMax of -1.
    QTest::newRow("ymax < ymin") << patched(rgb, 10, {0xff, 0xff}) << "window 0,0 to 36,-1 is empty";
    QTest::newRow("no bytes per line") << patched(rgb, 66, {0, 0}) << "0 bytes per line cannot hold 37 pixels";
    // A line must hold width times bits: 37 pixels need 37 bytes at 8 bits, 5 at 1 bit and 10 at 2
    // bits (74 bits), so 36, 4 and 9 are each one short.
    QTest::newRow("8 bits, line too short") << patched(rgb, 66, {36, 0}) << "36 bytes per line cannot hold 37 pixels";
    QTest::newRow("1 bit, line too short") << patched(mono, 66, {4, 0}) << "4 bytes per line cannot hold 37 pixels";
    QTest::newRow("2 bits, line too short") << patched(packed2, 66, {9, 0}) << "9 bytes per line cannot hold 37 pixels";
}

// Forced to PCX, the reader gives its reason; left to content detection, it does not take the file for PCX.
void TestPcxReader::refusesBadHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QBuffer forced(&bytes);
    forced.open(QIODevice::ReadOnly);
    QImageReader reader(&forced, "pcx");
    // The reason is escaped so that it matches as plain text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
    QVERIFY(reader.read().isNull());

    QBuffer sniffed(&bytes);
    sniffed.open(QIODevice::ReadOnly);
    QImageReader detector(&sniffed);
    detector.setDecideFormatFromContent(true);
    // Content detection alone must not take a file with a broken header for PCX.
    QVERIFY(detector.format() != "pcx");
}

void TestPcxReader::refusesBadData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString cannotHold = QStringLiteral("cannot hold a");
    const QString endsEarly = QStringLiteral("the data ends in row");
    // Each layout cut halfway through its picture data; short enough that the length check
    // alone may refuse it, or else the data runs out while decoding.
    for (const char *name : {"mono-palette", "planes2", "planes3", "planes4", "packed2", "packed4", "indexed8",
                             "grey8", "rgb24", "long-runs", "rgba32"}) {
        const QByteArray whole = pcxFixtureBytes(QString::fromLatin1(name) + ".pcx");
        // A trailing palette is recognised by 0x0c at 769 bytes from the end; it is left out of
        // the data length so that the cuts fall inside the encoded pixels.
        const bool trailingPalette = whole.size() > 128 + 769 && whole.at(whole.size() - 769) == 0x0c;
        const qsizetype data = whole.size() - 128 - (trailingPalette ? 769 : 0);
        // Half the data may be refused up front by the length check or may run out while decoding,
        // so either reason is accepted; refusesBadData joins them with | inside its pattern.
        QTest::addRow("%s cut halfway", name) << whole.left(128 + data / 2) << cannotHold + "|" + endsEarly;
        // One byte short gets past the length check, so only running out while decoding refuses
        // it.
        QTest::addRow("%s without its last byte of data", name) << whole.left(128 + data - 1) << endsEarly;
    }

    const QByteArray rgb = pcxFixtureBytes("rgb24.pcx");
    // A header with no data at all must fail the up-front length check.
    QTest::newRow("header only") << rgb.left(128) << cannotHold;

    // 65535 x 65535 RGBA is 16 GiB; a handful of bytes cannot hold it.
    const Header huge{.planes = 4, .xMin = -32768, .yMin = -32768, .xMax = 32766, .yMax = 32766, .bytesPerLine = 65535};
    // From xMin -32768 to xMax 32766 is 65535 columns, and the same for rows; 64 bytes of data
    // must be refused by the length check rather than decoded.
    QTest::newRow("tiny file claiming 65535 x 65535") << header(huge) + QByteArray(64, '\xff') << cannotHold;

    // A 2 by 1 picture of one 8-bit plane, 2 bytes of data in all.
    const Header twoGrey{.xMax = 1, .yMax = 0, .bytesPerLine = 2};
    // 0xc5 asks for 5 bytes of 0x07 where only 2 fit, 3 too many.
    QTest::newRow("run past the end") << header(twoGrey) + "\xc5\x07" << "a run reaches 3 bytes past the end";
    // 0x01 is one literal byte; 0xc2 is a run count whose value byte never comes.
    QTest::newRow("run count without its value") << header(twoGrey) + "\x01\xc2" << endsEarly;
}

void TestPcxReader::refusesBadData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The reason is inserted unescaped so that alternatives joined by | work as a pattern.
    const QRegularExpression expected("PCX picture refused: .*(" + reason + ")");

    QBuffer forced(&bytes);
    forced.open(QIODevice::ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, expected);
    QVERIFY(QImageReader(&forced, "pcx").read().isNull());

    QBuffer sniffed(&bytes);
    sniffed.open(QIODevice::ReadOnly);
    // Unlike a bad header, bad data still lets detection take the file for PCX, so the same
    // warning must appear.
    QTest::ignoreMessage(QtWarningMsg, expected);
    QVERIFY(readByContent(&sniffed).isNull());
}

QTEST_MAIN(TestPcxReader)
#include "tst_pcxreader.moc"
