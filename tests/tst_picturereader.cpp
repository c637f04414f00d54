/*
 * Checks the picture reader against fixture files and against damaged or misleading input. Each
 * variant is loaded from its file and compared with a reference PNG within the row's tolerance. It
 * is then decoded from its raw bytes and must match the file read exactly. Icons must keep every
 * image and their original bytes, and a file's extension must play no part in reading it. Bad
 * content must raise RuntimeError with the expected number while peak memory stays within 64 MiB,
 * and paths that are not regular files must be refused with a matching reason.
 */
#include "platform/picturefiles.h"
#include "platform/picturereader.h"
#include "platform/runtimeerror.h"
#include "fixture.h"
#include "pixeldifference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Returns a copy of bytes with value written big-endian into the two bytes starting at at; at + 2
// must not pass the end, since nothing checks it.
QByteArray withBigEndian16(QByteArray bytes, qsizetype at, quint16 value)
{
    qToBigEndian(value, bytes.data() + at);
    return bytes;
}

// Returns a copy with the lowest size bytes of value written least significant first from at. For
// value 40000 (0x9C40) and size 2, the bytes become 0x40 then 0x9C, and any higher bits are
// dropped.
QByteArray withLittleEndian(QByteArray bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * i));
    return bytes;
}

// Peak resident size so far, scaled by 1024 on the reading that ru_maxrss counts kilobytes. A
// high-water mark never falls, so the difference of two readings is how far the peak grew between
// them.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT
private slots:
    void readsEachVariant_data();
    void readsEachVariant();
    void keepsEveryImageOfAnIcon_data();
    void keepsEveryImageOfAnIcon();
    void recognisesTheContentWhateverTheName_data();
    void recognisesTheContentWhateverTheName();
    void refusesBadContent_data();
    void refusesBadContent();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
};

void TestPictureReader::readsEachVariant_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tolerance");

    for (const char *name : {"rgb24", "argb32", "pal8", "pal4", "mono1", "rle8", "os2", "topdown"})
        QTest::newRow(name) << QStringLiteral("bmp/%1.bmp").arg(name) << 0;
    // Five and six bits widen to eight with rounding that differs between readers.
    QTest::newRow("rgb565") << QStringLiteral("bmp/rgb565.bmp") << 8;
    // libjpeg versions and options may round differently from ImageMagick's reading.
    for (const char *name : {"baseline", "progressive", "grey", "exif-rotated"})
        QTest::newRow(name) << QStringLiteral("jpeg/%1.jpg").arg(name) << 4;
    // Qt and ImageMagick turn CMYK into RGB by slightly different formulas.
    QTest::newRow("cmyk") << QStringLiteral("jpeg/cmyk.jpg") << 12;
    for (const char *name : {"interlaced", "plain", "transparent", "animated"})
        QTest::newRow(name) << QStringLiteral("gif/%1.gif").arg(name) << 0;
    // Icon images come premultiplied, which rounds by one here and there.
    for (const char *name : {"sizes", "png-entry", "netpbm"})
        QTest::newRow(name) << QStringLiteral("ico/%1.ico").arg(name) << 1;
}

void TestPictureReader::readsEachVariant()
{
    QFETCH(QString, file);
    QFETCH(int, tolerance);
    QString base = file;
    // Drops the extension to find the reference. In bmp/rgb24.bmp the last dot is at index 9 of 13
    // characters, so four are chopped and bmp/rgb24.ref.png is read.
    base.chop(file.size() - file.lastIndexOf(QLatin1Char('.')));
    const QImage expected(fixture(base + QStringLiteral(".ref.png")));
    QVERIFY(!expected.isNull());

    const Picture loaded = LoadPicture(fixture(file));
    // Icon images come premultiplied; compared so, faint pixels don't magnify rounding.
    QCOMPARE(pixelDifference(loaded.image(), expected, tolerance, QImage::Format_ARGB32_Premultiplied),
             QString());
    // Decoding the raw bytes must give exactly the pixels that loading the file gave, with no
    // tolerance.
    const Picture decoded = decodePicture(fixtureBytes(file));
    QCOMPARE(pixelDifference(decoded.image(), loaded.image(), 0), QString());
}

void TestPictureReader::keepsEveryImageOfAnIcon_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QSize>("shown");

    // Sizes are listed in the icon's own order, not sorted; in both rows the shown image is the
    // largest.
    QTest::newRow("three sizes") << "ico/sizes.ico" << QList<QSize>{{32, 32}, {16, 16}, {48, 48}}
                                 << QSize(48, 48);
    QTest::newRow("png entry") << "ico/png-entry.ico" << QList<QSize>{{256, 256}, {16, 16}}
                               << QSize(256, 256);
}

void TestPictureReader::keepsEveryImageOfAnIcon()
{
    QFETCH(QString, file);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QSize, shown);

    const Picture picture = LoadPicture(fixture(file));
    QList<QSize> actual;
    for (const QImage &image : picture.images())
        actual.append(image.size());
    QCOMPARE(actual, sizes);
    QCOMPARE(picture.image().size(), shown);
    // An icon keeps its file's bytes unchanged beside the decoded images.
    QCOMPARE(picture.iconFile(), fixtureBytes(file));
}

void TestPictureReader::recognisesTheContentWhateverTheName_data()
{
    QTest::addColumn<QString>("name");
    // Every name holds the same bitmap, including a wrong extension, an upper-case one and none at
    // all, so only the content can decide how it is read.
    for (const char *name : {"x.bmp", "x.jpg", "x.gif", "x.pcx", "x.ico", "x.JPG", "x"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPictureReader::recognisesTheContentWhateverTheName()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(fixture("bmp/rgb24.bmp"), dir.filePath(name)));

    const Picture picture = LoadPicture(dir.filePath(name));
    QCOMPARE(pixelDifference(picture.image(), QImage(fixture("bmp/rgb24.ref.png")), 0), QString());
    QVERIFY(picture.iconFile().isEmpty());
}

void TestPictureReader::refusesBadContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");

    const int invalid = RuntimeError::InvalidPicture;
    for (const char *name : {"bmp/rgb24.bmp", "bmp/pal4.bmp", "bmp/rle8.bmp", "bmp/argb32.bmp",
                             "jpeg/baseline.jpg", "jpeg/progressive.jpg", "gif/plain.gif",
                             "gif/interlaced.gif", "ico/sizes.ico", "ico/png-entry.ico"}) {
        const QByteArray whole = fixtureBytes(name);
        // Integer division truncates, so a 1000-byte file keeps its first 666 bytes.
        QTest::addRow("%s cut to two thirds", name) << whole.left(whole.size() * 2 / 3) << invalid;
    }
    // Where the last byte is still picture data. (An RLE bitmap's or a GIF's last byte only
    // marks the end, after every pixel.)
    for (const char *name : {"bmp/rgb24.bmp", "bmp/mono1.bmp", "jpeg/baseline.jpg",
                             "jpeg/progressive.jpg", "ico/sizes.ico", "ico/png-entry.ico"})
        QTest::addRow("%s without its last byte", name) << fixtureBytes(name).chopped(1) << invalid;
    // Empty input, plain text and a PNG, which Qt itself could read, are all refused as not a
    // picture this reader accepts.
    QTest::newRow("zero bytes") << QByteArray() << invalid;
    QTest::newRow("text") << QByteArray("#define x_width 1\n#define x_height 1\n") << invalid;
    QTest::newRow("png") << fixtureBytes("bmp/rgb24.ref.png") << invalid;

    // Claims beyond what the program holds: Qt's bitmap and GIF readers and libjpeg (past
    // 65500) refuse such headers themselves; the rest is refused from the header's size.
    const int tooLarge = RuntimeError::OutOfMemory;
    for (const quint32 side : {65535, 40000, 20000}) {
        // Only the first 60 bytes are kept, so the headers remain with a scrap of pixels. Offsets
        // 18 and 22 hold the info header's width and height, four bytes each.
        const QByteArray bmp = fixtureBytes("bmp/rgb24.bmp").left(60);
        QTest::addRow("bmp claiming %u²", side)
            << withLittleEndian(withLittleEndian(bmp, 18, side, 4), 22, side, 4) << invalid;
        QTest::addRow("top-down bmp claiming %u²", side)
            << withLittleEndian(withLittleEndian(bmp, 18, side, 4), 22, quint32(-qint32(side)), 4)
            << invalid;
        const QByteArray gif = fixtureBytes("gif/plain.gif");
        // Offsets 6 and 8 hold the GIF logical screen's width and height, two little-endian bytes
        // each.
        QTest::addRow("gif claiming %u²", side)
            << withLittleEndian(withLittleEndian(gif, 6, side, 2), 8, side, 2) << invalid;
        const QByteArray jpeg = fixtureBytes("jpeg/baseline.jpg");
        // Finds the first baseline frame marker; the frame's height and width sit big-endian five
        // and seven bytes past it.
        const qsizetype frame = jpeg.indexOf("\xff\xc0");
        QTest::addRow("jpeg claiming %u²", side)
            << withBigEndian16(withBigEndian16(jpeg, frame + 5, side), frame + 7, side)
            << (side > 65500 ? invalid : tooLarge);
    }
    // The PNG inside the icon says 65535²; the icon's own directory cannot say more than 256.
    const QByteArray icon = fixtureBytes("ico/png-entry.ico");
    // Width and height follow the chunk type as four big-endian bytes each. Writing 65535 into the
    // low two bytes of each gives 65535 when the high bytes are zero.
    const qsizetype header = icon.indexOf("IHDR");
    QTest::newRow("icon with a png claiming 65535²")
        << withBigEndian16(withBigEndian16(icon, header + 6, 65535), header + 10, 65535) << invalid;
}

void TestPictureReader::refusesBadContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    const qint64 peakBefore = peakMemory();

    try {
        const Picture picture = decodePicture(bytes);
        QFAIL(qPrintable(QStringLiteral("read as %1×%2").arg(picture.image().width()).arg(picture.image().height())));
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), number);
        QVERIFY(!error.text().isEmpty());
    }
    // Refusal must come before any large buffer: the peak may grow by at most 64 << 20 bytes,
    // which is 64 MiB.
    QCOMPARE_LE(peakMemory() - peakBefore, qint64(64) << 20);
}

void TestPictureReader::refusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty path") << QString() << int(RuntimeError::FileNotFound) << "No file name";
    QTest::newRow("missing file") << "missing.bmp" << int(RuntimeError::FileNotFound) << "No such file";
    QTest::newRow("missing folder") << "missing/x.bmp" << int(RuntimeError::FileNotFound) << "No such file";
    QTest::newRow("folder") << "folder" << int(RuntimeError::PathFileAccessError) << "folder";
    QTest::newRow("fifo") << "fifo" << int(RuntimeError::PathFileAccessError) << "FIFO";
    QTest::newRow("device") << "/dev/null" << int(RuntimeError::PathFileAccessError) << "device";
    // Here file is a regular file, so a path through it counts as a missing path rather than a
    // missing file.
    QTest::newRow("file in place of a folder") << "file/x.bmp" << int(RuntimeError::PathNotFound) << "Not a directory";
}

void TestPictureReader::refusesWhatIsNoFile()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // A named pipe with mode 0600 joins a folder and a regular file, so each non-file case exists
    // in the fresh directory.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::copy(fixture("bmp/rgb24.bmp"), dir.filePath("file")));

    // An empty name and an absolute path such as /dev/null are used as given; any other name is
    // placed inside the temporary directory.
    const QString path = name.isEmpty() || name.startsWith('/') ? name : dir.filePath(name);
    try {
        LoadPicture(path);
        QFAIL("read");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), number);
        QVERIFY2(error.text().contains(reason), qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
