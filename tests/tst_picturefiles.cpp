/*
 * Checks SavePicture and LoadPicture against real files. Whatever the extension, a single image is
 * written as the same BMP bytes and reads back with only sub-eight-bit channel detail lost. A
 * picture loaded from an icon file is written back as that file's bytes. Failing saves run in a
 * forked child through saveInChild, which can switch to uid 65534 or set a file-size limit. They
 * must report the expected RuntimeError number and text and leave every existing entry untouched;
 * other cases check links followed, mode and owner kept, and no stray files.
 */
#include "platform/picturefiles.h"
#include "platform/runtimeerror.h"
#include "fixture.h"
#include "pixeldifference.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each save is repeated under every one of these extensions.
const QStringList extensions = {"bmp", "jpg", "gif", "pcx", "ico"};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Fails if the file cannot be opened or fewer bytes than given were written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries count too, so a leftover temporary file shows up; names are sorted
    // so lists compare in order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A picture with every channel varying, drawn in `format`; translucent where the format can be.
QImage drawn(QImage::Format format)
{
    // At 37 × 21 every channel stays within 0–255: red reaches 36 × 7 = 252, green 20 × 12 = 240,
    // and alpha falls to 255 − 56 × 4 = 31 at the far corner.
    QImage image(37, 21, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, y * 12, (x * y) % 256, 255 - (x + y) * 4));
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
        return image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
    return image.convertToFormat(format);
}

struct Outcome
{
    bool saved = false;
    int number = 0;
    QString text;
};

// SavePicture in a child process, so that it can run as an ordinary user (root ignores
// permission bits) or under a file-size limit without touching this process.
Outcome saveInChild(const Picture &picture, const QString &path, bool asNobody, rlim_t sizeLimit)
{
    // The child writes its report into channel[1]; the parent reads channel[0] until end of file.
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The report is "saved", "setup failed", or the error number, a newline and the error
        // text.
        QByteArray report = "saved";
        bool ready = true;
        // Groups go first, then gid, then uid, because once the uid is no longer root the other
        // two can no longer be changed.
        if (asNobody && ::geteuid() == 0)
            ready = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        if (sizeLimit != RLIM_INFINITY) {
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of
            // killing the child, so SavePicture gets to report it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{sizeLimit, sizeLimit};
            ready = ready && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        if (!ready) {
            report = "setup failed";
        } else {
            try {
                SavePicture(picture, path);
            } catch (const RuntimeError &error) {
                report = QByteArray::number(error.number()) + '\n' + error.text().toUtf8();
            }
        }
        // _exit then ends the child without running exit handlers or Qt cleanup that belong to the
        // parent.
        [[maybe_unused]] const auto written = ::write(channel[1], report.constData(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // read returns 0 only after every copy of the write end is closed, which is why the parent
    // closes its own first.
    QByteArray report;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that could not switch user or set its limit would make the case meaningless, so the
    // whole test stops.
    if (report == "setup failed")
        qFatal("the child could not drop its rights or set its limit");
    Outcome outcome;
    outcome.saved = report == "saved";
    if (!outcome.saved) {
        // Splits "<number>\n<text>" at the first newline into the error number and its text.
        const qsizetype split = report.indexOf('\n');
        outcome.number = report.left(split).toInt();
        outcome.text = QString::fromUtf8(report.mid(split + 1));
    }
    return outcome;
}

} // namespace

class TestPictureFiles : public QObject
{
    Q_OBJECT
private slots:
    void reopensUnderEveryName_data();
    void reopensUnderEveryName();
    void writesAnIconBackAsItsFile_data();
    void writesAnIconBackAsItsFile();
    void keepsTheTargetWhenSavingFails_data();
    void keepsTheTargetWhenSavingFails();
    void writesThroughSymbolicLinks_data();
    void writesThroughSymbolicLinks();
    void keepsModeAndOwner();
    void refusesToSaveNothing();
};

void TestPictureFiles::reopensUnderEveryName_data()
{
    QTest::addColumn<QImage>("image");

    for (const char *name : {"bmp/rgb24.bmp", "bmp/argb32.bmp", "bmp/pal8.bmp", "bmp/pal4.bmp",
                             "bmp/mono1.bmp", "jpeg/baseline.jpg", "jpeg/grey.jpg",
                             "gif/transparent.gif"})
        QTest::newRow(name) << LoadPicture(fixture(name)).image();
    // Each format is converted from the same ARGB32 drawing, from 1-bit mono up to 64-bit RGBA64.
    const std::pair<const char *, QImage::Format> formats[] = {
        {"drawn RGB32", QImage::Format_RGB32},
        {"drawn ARGB32", QImage::Format_ARGB32},
        {"drawn ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
        {"drawn RGB888", QImage::Format_RGB888},
        {"drawn grey", QImage::Format_Grayscale8},
        {"drawn indexed with translucent colours", QImage::Format_Indexed8},
        {"drawn mono", QImage::Format_Mono},
        {"drawn RGBA64", QImage::Format_RGBA64},
    };
    for (const auto &[name, format] : formats)
        QTest::newRow(name) << drawn(format);
}

void TestPictureFiles::reopensUnderEveryName()
{
    QFETCH(QImage, image);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Picture picture(image);
    // Whatever eight bits a channel can't hold is all that may change.
    const QImage expected = image.depth() > 32 ? image.convertToFormat(QImage::Format_ARGB32) : image;

    QByteArray first;
    for (const QString &extension : extensions) {
        const QString path = dir.filePath("picture." + extension);
        SavePicture(picture, path);
        const QByteArray written = contentOf(path);
        // Every extension yields a BMP, and each file must equal the first one byte for byte.
        QVERIFY(written.startsWith("BM"));
        if (first.isEmpty())
            first = written;
        QVERIFY2(written == first, qPrintable(extension + " differs from bmp"));
        // pixelDifference returns an empty string when the two pictures match.
        QCOMPARE(pixelDifference(LoadPicture(path).image(), expected), QString());
    }
    // Exactly one entry per extension: saving leaves nothing else behind.
    QCOMPARE(entriesOf(dir.path()).size(), extensions.size());
}

void TestPictureFiles::writesAnIconBackAsItsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("three sizes") << "ico/sizes.ico";
    QTest::newRow("png entry") << "ico/png-entry.ico";
    QTest::newRow("netpbm") << "ico/netpbm.ico";
}

void TestPictureFiles::writesAnIconBackAsItsFile()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Saving this picture must give back the icon file byte for byte under any extension, so its
    // images survive too.
    const Picture icon = LoadPicture(fixture(file));

    for (const QString &extension : extensions) {
        const QString path = dir.filePath("icon." + extension);
        SavePicture(icon, path);
        QCOMPARE(contentOf(path), contentOf(fixture(file)));
        QCOMPARE(LoadPicture(path).images().size(), icon.images().size());
    }
}

void TestPictureFiles::keepsTheTargetWhenSavingFails_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<qint64>("sizeLimit");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason");

    // RLIM_INFINITY as sizeLimit means the child sets no limit.
    const qint64 none = qint64(RLIM_INFINITY);
    // Each row gives a target below the temporary folder, whether to run as uid 65534, the
    // file-size limit, and the expected RuntimeError number and text.
    QTest::newRow("missing folder") << "missing/new.bmp" << false << none
                                    << int(RuntimeError::PathNotFound) << "No such file or directory";
    QTest::newRow("file in place of a folder") << "rw/old.bmp/new.bmp" << false << none
                                               << int(RuntimeError::PathNotFound) << "Not a directory";
    QTest::newRow("folder as target") << "rw/folder" << false << none
                                      << int(RuntimeError::PathFileAccessError) << "a folder";
    QTest::newRow("fifo as target") << "rw/fifo" << false << none
                                    << int(RuntimeError::PathFileAccessError) << "a FIFO";
    // rw/lost is a symbolic link pointing into the missing folder.
    QTest::newRow("link into a missing folder") << "rw/lost" << false << none
                                                << int(RuntimeError::PathNotFound) << "No such file or directory";
    QTest::newRow("read-only folder") << "ro/old.bmp" << true << none
                                      << int(RuntimeError::PermissionDenied) << "Permission denied";
    QTest::newRow("new file in a read-only folder") << "ro/new.bmp" << true << none
                                                    << int(RuntimeError::PermissionDenied) << "Permission denied";
    QTest::newRow("read-only file") << "rw/readonly.bmp" << true << none
                                    << int(RuntimeError::PermissionDenied) << "Permission denied";
    // 16 KiB is far below the roughly 300 KB bitmap, so the limit cuts the write off partway.
    QTest::newRow("full disk") << "rw/old.bmp" << false << qint64(16 * 1024)
                               << int(RuntimeError::DiskFull) << "File too large";
    QTest::newRow("full disk as an ordinary user") << "rw/old.bmp" << true << qint64(16 * 1024)
                                                   << int(RuntimeError::DiskFull) << "File too large";
}

void TestPictureFiles::keepsTheTargetWhenSavingFails()
{
    QFETCH(QString, target);
    QFETCH(bool, asNobody);
    QFETCH(qint64, sizeLimit);
    QFETCH(int, number);
    QFETCH(QString, reason);

    // Reachable for the ordinary user the permission cases run as.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Others get read and search access here, so uid 65534 can get through to rw and ro.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)));
    const QDir root(dir.path());
    QVERIFY(root.mkdir("rw") && root.mkdir("ro") && root.mkdir("rw/folder"));
    const QByteArray old = "the file that was here";
    QVERIFY(writeFile(root.filePath("rw/old.bmp"), old));
    QVERIFY(writeFile(root.filePath("rw/readonly.bmp"), old));
    QVERIFY(writeFile(root.filePath("ro/old.bmp"), old));
    // A FIFO as target, which the save must refuse with a message naming it.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("rw/fifo")).constData(), 0666), 0);
    QVERIFY(QFile::link(root.filePath("missing/x.bmp"), root.filePath("rw/lost")));
    QCOMPARE(::chmod(QFile::encodeName(root.filePath("rw/readonly.bmp")).constData(), 0444), 0);
    // rw and rw/old.bmp are open to anyone, so the permission rows fail only where meant:
    // rw/readonly.bmp at 0444 and ro at 0555.
    QCOMPARE(::chmod(QFile::encodeName(root.filePath("rw/old.bmp")).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(root.filePath("rw")).constData(), 0777), 0);
    QCOMPARE(::chmod(QFile::encodeName(root.filePath("ro")).constData(), 0555), 0);
    // Listing both folders before the save lets the test spot any file added or removed.
    const QStringList before = entriesOf(root.filePath("rw")) + entriesOf(root.filePath("ro"));

    // Large enough to cross the size limit: about 300 KB as a bitmap.
    const Picture picture(drawn(QImage::Format_RGB32).scaled(300, 300));
    const Outcome outcome = saveInChild(picture, root.filePath(target), asNobody, rlim_t(sizeLimit));

    QVERIFY2(!outcome.saved, "the save succeeded");
    QCOMPARE(outcome.number, number);
    QVERIFY2(outcome.text.contains(reason), qPrintable(outcome.text));
    // The originals must be untouched whatever failed, including rw/old.bmp when the size limit
    // stops the write partway.
    QCOMPARE(contentOf(root.filePath("rw/old.bmp")), old);
    QCOMPARE(contentOf(root.filePath("rw/readonly.bmp")), old);
    QCOMPARE(contentOf(root.filePath("ro/old.bmp")), old);
    QCOMPARE(entriesOf(root.filePath("rw")) + entriesOf(root.filePath("ro")), before);
    QVERIFY(QFileInfo(root.filePath("rw/folder")).isDir());
    // A failed save must not create the missing folder.
    QVERIFY(!QFileInfo::exists(root.filePath("missing")));
}

void TestPictureFiles::writesThroughSymbolicLinks_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("file");

    // links holds pairs of link name and relative target, made in order, so "outer" points at
    // "link", which points at old.bmp.
    QTest::newRow("to a file") << QStringList{"link", "old.bmp"} << "old.bmp";
    QTest::newRow("through another link") << QStringList{"outer", "link", "link", "old.bmp"} << "old.bmp";
    QTest::newRow("to a name not yet taken") << QStringList{"link", "new.bmp"} << "new.bmp";
    QTest::newRow("into another folder") << QStringList{"link", "sub/old.bmp"} << "sub/old.bmp";
}

void TestPictureFiles::writesThroughSymbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkdir("sub"));
    QVERIFY(writeFile(root.filePath("old.bmp"), "old"));
    QVERIFY(writeFile(root.filePath("sub/old.bmp"), "old"));
    // Relative links, as people make them.
    for (qsizetype i = 0; i < links.size(); i += 2)
        QCOMPARE(::symlink(QFile::encodeName(links.at(i + 1)).constData(),
                           QFile::encodeName(root.filePath(links.at(i))).constData()), 0);

    const Picture picture(drawn(QImage::Format_RGB32));
    SavePicture(picture, root.filePath(links.first()));

    // Each link must still be a link, so the save went through to the file rather than replacing
    // the link.
    for (qsizetype i = 0; i < links.size(); i += 2)
        QVERIFY(QFileInfo(root.filePath(links.at(i))).isSymLink());
    // For a dangling link, as in "to a name not yet taken", the save creates the file it points
    // to.
    QVERIFY(contentOf(root.filePath(file)).startsWith("BM"));
    QCOMPARE(pixelDifference(LoadPicture(root.filePath(links.first())).image(), picture.image()), QString());
}

void TestPictureFiles::keepsModeAndOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = QFile::encodeName(dir.filePath("old.bmp"));
    const QByteArray fresh = QFile::encodeName(dir.filePath("new.bmp"));
    QVERIFY(writeFile(old, "old"));
    QCOMPARE(::chmod(old.constData(), 0640), 0);
    // Only root can give the file to another owner.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(old.constData(), 65534, 65534), 0);

    const Picture picture(drawn(QImage::Format_RGB32));
    SavePicture(picture, dir.filePath("old.bmp"));
    SavePicture(picture, dir.filePath("new.bmp"));

    struct stat info;
    QCOMPARE(::stat(old.constData(), &info), 0);
    // The replaced file keeps 0640 instead of taking a new file's default mode.
    QCOMPARE(info.st_mode & 07777, 0640u);
    if (root) {
        QCOMPARE(info.st_uid, 65534u);
        QCOMPARE(info.st_gid, 65534u);
    }
    QVERIFY(contentOf(dir.filePath("old.bmp")).startsWith("BM"));
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(::stat(fresh.constData(), &info), 0);
    // A fresh file gets 0666 less the umask, for example 0644 under umask 022.
    QCOMPARE(info.st_mode & 07777, 0666u & ~mask);
    // Only the two pictures remain; no temporary file is left beside them.
    QCOMPARE(entriesOf(dir.path()), QStringList({"new.bmp", "old.bmp"}));
}

void TestPictureFiles::refusesToSaveNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    try {
        // An empty Picture fails with InvalidPicture.
        SavePicture(Picture(), dir.filePath("x.bmp"));
        QFAIL("saved");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), int(RuntimeError::InvalidPicture));
    }
    try {
        // An empty path fails with PathFileAccessError.
        SavePicture(Picture(drawn(QImage::Format_RGB32)), QString());
        QFAIL("saved");
    } catch (const RuntimeError &error) {
        QCOMPARE(error.number(), int(RuntimeError::PathFileAccessError));
    }
    // Neither refusal may leave a file behind.
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
