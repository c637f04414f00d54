/*
 * Checks how ImageBox paints by grabbing the widget into an image and reading pixels. A picture is
 * stretched to fill the contents inside a one-pixel frame drawn in the palette's WindowText
 * colour. An icon shows its largest image, and an empty box shows only the frame. view() is
 * compared by cache key to show that the scaled copy is made once per picture and box size and
 * then reused.
 */
#include "platform/imagebox.h"

#include <QPainter>
#include <QTest>

namespace {

// Left half red, right half blue.
QImage twoColours(int width, int height)
{
    // With width 10 the red part covers columns 0 to 4; an odd width leaves the extra column blue.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

} // namespace

class TestImageBox : public QObject
{
    Q_OBJECT
private slots:
    void stretchesThePictureOverTheWholeBox_data()
    {
        QTest::addColumn<QSize>("inside");
        QTest::newRow("wider than the picture") << QSize(50, 20);
        QTest::newRow("taller than the picture") << QSize(20, 60);
        QTest::newRow("narrow and tall") << QSize(4, 30);
        QTest::newRow("wide and flat") << QSize(400, 5);
    }
    void stretchesThePictureOverTheWholeBox()
    {
        QFETCH(QSize, inside);
        ImageBox box;
        box.setPicture(Picture(twoColours(10, 4)));
        // The two extra pixels each way are the one-pixel frame on both sides, so the contents
        // area is exactly inside.
        box.resize(inside + QSize(2, 2));

        const QImage shot = box.grab().toImage();
        // Only the outer 40% of the width on each side is checked, leaving the blended middle
        // alone: for width 50 columns 0–19 must be red and 30–49 blue, and for width 4 only
        // columns 0 and 3 are checked.
        const int redUpTo = inside.width() * 4 / 10, blueFrom = inside.width() - redUpTo;
        for (int y = 1; y <= inside.height(); ++y) {
            for (int x = 0; x < redUpTo; ++x)
                QCOMPARE(QColor(shot.pixel(1 + x, y)), QColor(Qt::red));
            for (int x = blueFrom; x < inside.width(); ++x)
                QCOMPARE(QColor(shot.pixel(1 + x, y)), QColor(Qt::blue));
        }
    }

    void frameIsAPlainOnePixelLine()
    {
        ImageBox box;
        box.setPicture(Picture(twoColours(10, 4)));
        box.resize(30, 20);
        QCOMPARE(box.frameWidth(), 1);
        QCOMPARE(box.contentsRect(), QRect(1, 1, 28, 18));

        const QImage shot = box.grab().toImage();
        const QColor line = box.palette().color(QPalette::WindowText);
        for (int x = 0; x < 30; ++x) {
            QCOMPARE(QColor(shot.pixel(x, 0)), line);
            QCOMPARE(QColor(shot.pixel(x, 19)), line);
        }
        for (int y = 0; y < 20; ++y) {
            QCOMPARE(QColor(shot.pixel(0, y)), line);
            QCOMPARE(QColor(shot.pixel(29, y)), line);
        }
        // One pixel in, the picture already shows: no second line, no margin.
        QCOMPARE(QColor(shot.pixel(1, 1)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(28, 18)), QColor(Qt::blue));
    }

    void showsTheLargestImageOfAnIcon()
    {
        QImage small(16, 16, QImage::Format_ARGB32), large(64, 64, QImage::Format_ARGB32);
        small.fill(Qt::red);
        large.fill(Qt::green);
        ImageBox box;
        box.setPicture(Picture({small, large}, QByteArray("icon file")));
        box.resize(12, 12);
        const QImage shot = box.grab().toImage();
        // At 12 by 12 the box is smaller than both images, yet the centre is green, so the
        // 64-pixel image is the one drawn.
        QCOMPARE(QColor(shot.pixel(6, 6)), QColor(Qt::green));
    }

    void withoutAPictureOnlyTheFrameShows()
    {
        ImageBox box;
        box.resize(20, 20);
        QVERIFY(box.view().isNull());
        const QImage shot = box.grab().toImage();
        QCOMPARE(QColor(shot.pixel(0, 0)), box.palette().color(QPalette::WindowText));
    }

    // Scaling is paid once per picture and box size: repaints reuse the scaled view, which is
    // what keeps a very large picture as quick to repaint as a small one.
    void repaintsReuseTheScaledView()
    {
        ImageBox box;
        box.setPicture(Picture(twoColours(4000, 3000)));
        box.resize(179, 195);
        box.grab();
        // A QImage's cacheKey changes when it is replaced or detached, so an equal key after two
        // more grabs means the same view was kept.
        const qint64 first = box.view().cacheKey();
        box.grab();
        box.grab();
        QCOMPARE(box.view().cacheKey(), first);
        // The view is stretched to the 177 by 193 contents area, not fitted to the picture's 4:3
        // shape.
        QCOMPARE(box.view().size(), QSize(177, 193));

        box.resize(100, 50);
        box.grab();
        const qint64 resized = box.view().cacheKey();
        QVERIFY(resized != first);
        QCOMPARE(box.view().size(), QSize(98, 48));

        // A new picture replaces the view at once, before any repaint.
        box.setPicture(Picture(twoColours(10, 4)));
        QVERIFY(box.view().cacheKey() != resized);
    }
};

QTEST_MAIN(TestImageBox)
#include "tst_imagebox.moc"
