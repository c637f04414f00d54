/*
 * Checks Form1 against its described layout and behaviour: control positions in twips, button
 * captions and colours, Tab order, window geometry and flags, the icon and pictures it carries,
 * unscaled background drawing, its single menu item and three ways of ending the program. Most
 * tests build a Form1, show and activate it through showActive, then look up controls by object
 * name with control(), which stops the whole run if a name is missing. Some helpers read resources
 * as raw bytes so their file formats can be checked field by field.
 */
#include "platform/clientarea.h"
#include "platform/commondialog.h"
#include "platform/imagebox.h"
#include "window/form1.h"

#include <QCloseEvent>
#include <QtEndian>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Converts pixel geometry to the twips of the form's description, e.g. Command1's 120,240,1335,495
// twips is 8,16,89,33 pixels.
constexpr int twipsPerPixel = 15;

// Looks a child up by object name; a missing one aborts the whole run with qFatal rather than
// failing one test. T is given explicitly for QAction, QMenu and the platform classes.
template<typename T = QWidget>
T *control(const Form1 &form, const char *name)
{
    auto *found = form.findChild<T *>(QString::fromUtf8(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// nodiscard so no caller ignores a window that never became active, which the keyboard tests need.
[[nodiscard]] bool showActive(Form1 &form)
{
    form.show();
    form.activateWindow(); // without a window manager, nobody else would
    return QTest::qWaitForWindowActive(&form);
}

// Presses Tab as a person would, through the window, and notes who has the focus after each.
QStringList focusAfterTabs(Form1 &form, int presses, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList names;
    for (int i = 0; i < presses; ++i) {
        // Sent to the window handle rather than a widget, so Qt picks the receiver of the Tab as
        // it would for a real key press.
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab, modifiers);
        // An empty name is recorded when nothing has focus.
        names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    return names;
}

// The first pixel of the client area, within the background picture's size and covered by no
// control, that differs from the picture's pixel at the same place.
QString unscaledBackgroundMismatch(const Form1 &form)
{
    // The central widget is taken to be a ClientArea, which holds the background picture.
    auto *area = static_cast<ClientArea *>(form.centralWidget());
    const QImage shot = area->grab().toImage();
    const QImage picture = area->picture().image();
    // Only the part of the area the picture covers is compared; beyond it there is no picture
    // pixel to match.
    QRegion background(area->rect().intersected(picture.rect()));
    // Direct children only: their geometries are in the area's coordinates, and hidden ones cover
    // nothing.
    for (QWidget *child : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            background -= child->geometry();
    }
    for (const QRect &rect : background) {
        // QRect's bottom() and right() are inclusive, hence <=.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // Equal pixels at equal coordinates mean the picture is drawn at the origin
                // without scaling.
                if (shot.pixel(x, y) != picture.pixel(x, y))
                    return QStringLiteral("at %1,%2").arg(x).arg(y);
            }
        }
    }
    // An empty string means no mismatch.
    return {};
}

QByteArray resource(const QString &name)
{
    QFile file(name);
    // A name starting with ':/' is a Qt resource; a missing one stops the run instead of failing a
    // single check.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no resource %s", qPrintable(name));
    return file.readAll();
}

quint32 le32(const QByteArray &bytes, int at)
{
    // Reads four bytes at the offset as a little-endian number, the byte order of BMP and ICO
    // headers.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    // Row names are the controls' object names, looked up through currentDataTag. tabPosition
    // counts Tab presses from Command1; Picture1's -1 is unused since it is not a button. Command3
    // sits above Command2 yet comes after it, so Tab order does not follow position.
    void controls_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QColor>("backColour");
        QTest::addColumn<int>("tabPosition");
        QTest::newRow("Command6") << "ICO保存路径" << QRect(4800, 2760, 1335, 495) << QColor(255, 255, 255) << 5;
        QTest::newRow("Command5") << "pcx保存路径" << QRect(4800, 2160, 1335, 495) << QColor(192, 192, 255) << 4;
        QTest::newRow("Command4") << "GIF保存路径" << QRect(4800, 1560, 1335, 495) << QColor(255, 128, 0) << 3;
        QTest::newRow("Command3") << "JPG保存路径" << QRect(4800, 360, 1335, 495) << QColor(255, 192, 255) << 2;
        QTest::newRow("Command2") << "bmp保存路径" << QRect(4800, 960, 1335, 495) << QColor(255, 192, 192) << 1;
        QTest::newRow("Command1") << "打开文件" << QRect(120, 240, 1335, 495) << QColor(255, 255, 128) << 0;
        QTest::newRow("Picture1") << QString() << QRect(1800, 240, 2655, 2895) << QColor() << -1;
    }
    void controls()
    {
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        QFETCH(QColor, backColour);
        QFETCH(int, tabPosition);
        Form1 form;
        QVERIFY(showActive(form));
        QWidget *widget = control(form, QTest::currentDataTag());
        QCOMPARE(widget->parentWidget(), form.centralWidget());
        const QRect place = widget->geometry();
        // Pixel geometry times 15 must give the twips exactly, e.g. Picture1 at 120,16,177,193
        // pixels gives 1800,240,2655,2895.
        QCOMPARE(QRect(place.x() * twipsPerPixel, place.y() * twipsPerPixel,
                       place.width() * twipsPerPixel, place.height() * twipsPerPixel),
                 twips);

        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), caption);
            // No mnemonic or shortcut is attached to a button.
            QVERIFY(button->shortcut().isEmpty());
            // The face, on both sides of the caption and above it, is exactly the back colour.
            const QImage face = button->grab().toImage();
            const int w = face.width(), h = face.height();
            // Points four pixels in from each edge, on the centre lines, keep clear of the border
            // and the caption.
            for (const QPoint &at : {QPoint(4, h / 2), QPoint(w - 5, h / 2), QPoint(w / 2, 4), QPoint(w / 2, h - 5)})
                QCOMPARE(QColor(face.pixel(at)), backColour);
            // Tab position n: n presses of Tab from the first button reach this one.
            QCOMPARE(QApplication::focusWidget(), control(form, "Command1"));
            const QStringList order = focusAfterTabs(form, tabPosition);
            // With tabPosition 0 no key is pressed and the list is empty, so Command1 itself is
            // expected.
            QCOMPARE(order.isEmpty() ? QStringLiteral("Command1") : order.last(), widget->objectName());
        } else {
            // The picture box never takes focus.
            QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
        }
    }

    void tabCyclesThroughTheButtonsOnly()
    {
        Form1 form;
        QVERIFY(showActive(form));
        QCOMPARE(QApplication::focusWidget(), control(form, "Command1"));
        // Seven presses from Command1 pass all six buttons and wrap once, ending on Command2.
        QCOMPARE(focusAfterTabs(form, 7),
                 QStringList({"Command2", "Command3", "Command4", "Command5", "Command6", "Command1", "Command2"}));
        // Shift+Tab starts from Command2, where the previous presses left focus, and runs
        // backwards across the wrap.
        QCOMPARE(focusAfterTabs(form, 3, Qt::ShiftModifier), QStringList({"Command1", "Command6", "Command5"}));
        for (const char *name : {"Picture1", "CommonDialog1", "centralwidget", "menubar"})
            QCOMPARE(control(form, name)->focusPolicy(), Qt::NoFocus);
    }

    void clickingTheImageBoxOrBackgroundTakesNoFocus()
    {
        Form1 form;
        QVERIFY(showActive(form));
        QTest::mouseClick(control(form, "Picture1"), Qt::LeftButton);
        QTest::mouseDClick(control(form, "Picture1"), Qt::LeftButton);
        // At 300,260 the point lies below Picture1 (pixels 120 to 296 across, 16 to 208 down) and
        // left of the buttons at x 320, so it hits only the background.
        QTest::mouseClick(form.centralWidget(), Qt::LeftButton, {}, QPoint(300, 260));
        QCOMPARE(QApplication::focusWidget(), control(form, "Command1"));
        QCOMPARE(QApplication::activeModalWidget(), nullptr); // no command ran
    }

    void windowOpensAsDescribed()
    {
        Form1 form;
        QVERIFY(showActive(form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Telvanor"));
        // The client area, not the frame, must be 422 by 275 pixels.
        QCOMPARE(form.centralWidget()->size(), QSize(422, 275));
        // The client area's top-left corner on screen is fixed, whatever the size of the window
        // frame.
        QCOMPARE(form.centralWidget()->mapToGlobal(QPoint(0, 0)), QPoint(437, 115));
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Different minimum and maximum sizes mean the window resizes even without a maximize
        // button.
        QVERIFY(form.minimumSize() != form.maximumSize()); // the border resizes it
        QVERIFY(!control(form, "CommonDialog1")->isVisible());
    }

    void windowIconIsTheProgramIcon()
    {
        Form1 form;
        const QList<QSize> sizes = form.windowIcon().availableSizes();
        for (int n : {16, 32, 48, 64})
            QVERIFY2(sizes.contains(QSize(n, n)), qPrintable(QString::number(n)));

        // The desktop's copies of the icon are the same four images.
        QImageReader icon(QStringLiteral(":/icon.ico"));
        // The icon's images are read in order, so they must be stored smallest first.
        for (int n : {16, 32, 48, 64}) {
            // Both images are converted to the same premultiplied format, so the comparison does
            // not depend on the format each file decodes to.
            const QImage fromIcon = icon.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(fromIcon.size(), QSize(n, n));
            // SOURCE_DIR comes from the build; the PNGs are looked up under the source tree's
            // hicolor folders.
            const QImage installed(QStringLiteral(SOURCE_DIR "/resources/hicolor/%1x%1/apps/telvanor.png").arg(n));
            QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32_Premultiplied), fromIcon);
            icon.jumpToNextImage();
        }
    }

    void carriedPicturesAreOfTheirKinds()
    {
        const QByteArray background = resource(QStringLiteral(":/background.bmp"));
        QCOMPARE(background.left(2), QByteArray("BM"));
        // BMP header fields: width at 18, height at 22, bits per pixel at 28, compression at 30.
        QCOMPARE(le32(background, 18), 1024u);
        QCOMPARE(le32(background, 22), 768u);
        QCOMPARE(le16(background, 28), 24);
        QCOMPARE(le32(background, 30), 0u); // BI_RGB: uncompressed

        const QByteArray initial = resource(QStringLiteral(":/initial.jpg"));
        const qsizetype sof = initial.indexOf("\xff\xc0");
        QVERIFY2(sof > 0, "baseline frame");
        QVERIFY(!initial.contains("\xff\xc2")); // not progressive
        // After the SOF0 marker come the length at +2, precision at +4, height at +5, width at +7
        // and component count at +9, all big-endian, so this is 800 wide by 600 high.
        QCOMPARE(qFromBigEndian<quint16>(initial.constData() + sof + 5), 600);
        QCOMPARE(qFromBigEndian<quint16>(initial.constData() + sof + 7), 800);
        // Three components: a colour image.
        QCOMPARE(int(initial.at(sof + 9)), 3);

        const QByteArray icon = resource(QStringLiteral(":/icon.ico"));
        // ICO header: the image count is at offset 4, and 16-byte directory entries follow from
        // offset 6.
        QCOMPARE(le16(icon, 4), 4);
        for (int i = 0; i < 4; ++i) {
            // Entry i describes an image of 16, 32, 48, then 64 pixels, with width at byte 0, bit
            // count at 6, data size at 8 and data offset at 12; e.g. for n = 48 the size is 40 +
            // 48*48*4 + 48*8 = 9640, each mask row taking (48+31)/32*4 = 8 bytes.
            const int n = 16 * (i + 1), entry = 6 + 16 * i;
            const quint32 offset = le32(icon, entry + 12);
            QCOMPARE(int(quint8(icon.at(entry))), n);
            QCOMPARE(le16(icon, entry + 6), 32);
            QCOMPARE(le32(icon, offset), 40u); // a DIB, not PNG
            QCOMPARE(le16(icon, offset + 14), 32);
            // Colour rows, then the 1-bit mask with rows padded to four bytes.
            QCOMPARE(le32(icon, entry + 8), 40u + n * n * 4 + n * ((n + 31) / 32 * 4));
        }
    }

    // The form is never shown, so both pictures must already be loaded by the constructor.
    void startsWithItsPictures()
    {
        Form1 form;
        const Picture background = static_cast<ClientArea *>(form.centralWidget())->picture();
        QCOMPARE(background.image().size(), QSize(1024, 768));
        const Picture initial = control<ImageBox>(form, "Picture1")->picture();
        QCOMPARE(initial.image().size(), QSize(800, 600));
    }

    void cancelErrorIsSetBeforeAnyCommand()
    {
        Form1 form;
        QVERIFY(!form.isVisible());
        // Checked on a form that was never shown, so the setting cannot come from a command.
        QVERIFY(control<CommonDialog>(form, "CommonDialog1")->CancelError());
    }

    void backgroundIsDrawnUnscaledAndControlsStayOnResize()
    {
        Form1 form;
        QVERIFY(showActive(form));
        QCOMPARE(unscaledBackgroundMismatch(form), QString());

        QHash<QString, QRect> places;
        // findChildren is recursive, so every descendant of the client area is recorded by object
        // name.
        for (QWidget *child : form.centralWidget()->findChildren<QWidget *>())
            places.insert(child->objectName(), child->geometry());
        const Picture shown = control<ImageBox>(form, "Picture1")->picture();

        form.resize(900, 700);
        // Resizing goes through the window system, so the new width is waited for.
        QTRY_COMPARE(form.centralWidget()->width(), 900);
        QCOMPARE(unscaledBackgroundMismatch(form), QString());
        // Minimizing and restoring must neither move a control nor change the picture.
        form.showMinimized();
        form.showNormal();
        QTRY_VERIFY(form.isVisible());
        for (QWidget *child : form.centralWidget()->findChildren<QWidget *>())
            QCOMPARE(child->geometry(), places.value(child->objectName()));
        QVERIFY(control<ImageBox>(form, "Picture1")->picture() == shown);

        // Beyond the picture, not a second copy of it: the window's back colour.
        form.resize(1100, 850);
        QTRY_COMPARE(form.centralWidget()->width(), 1100);
        const QImage shot = form.centralWidget()->grab().toImage();
        const QColor back = form.palette().color(QPalette::Window);
        // x 1050 lies right of the 1024-pixel-wide picture and y 800 below its 768-pixel height.
        QCOMPARE(QColor(shot.pixel(1050, 10)), back);
        QCOMPARE(QColor(shot.pixel(10, 800)), back);
        QCOMPARE(unscaledBackgroundMismatch(form), QString());
    }

    void menuHoldsOnlyTheEndItem()
    {
        Form1 form;
        QVERIFY(showActive(form));
        // The object names here are the same as the captions checked below.
        QSignalSpy ended(control<QAction>(form, "结束"), &QAction::triggered);
        const QList<QAction *> bar = form.menuBar()->actions();
        QCOMPARE(bar.size(), 1);
        QMenu *menu = bar.first()->menu();
        QCOMPARE(menu->objectName(), QStringLiteral("帮助"));
        QCOMPARE(menu->title(), QStringLiteral("帮助"));
        QCOMPARE(menu->actions().size(), 1);
        QAction *item = menu->actions().first();
        QCOMPARE(item->objectName(), QStringLiteral("结束"));
        QCOMPARE(item->text(), QStringLiteral("结束"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        // Checks the text the menu shows for the shortcut, not just the key sequence.
        QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+F4"));

        // Opening the drop-down and closing it without a choice does nothing.
        QTest::mouseClick(form.menuBar(), Qt::LeftButton, {}, form.menuBar()->actionGeometry(bar.first()).center());
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(ended.count(), 0);
        QVERIFY(form.isVisible());
    }

    void endsTheProgram_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+F4") << "shortcut";
        QTest::newRow("结束 in the menu") << "menu";
        QTest::newRow("close box") << "close";
    }
    void endsTheProgram()
    {
        QFETCH(QString, way);
        Form1 form;
        QVERIFY(showActive(form));
        // aboutToQuit is emitted once the event loop started below quits normally.
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);

        // Queued with a zero delay so the input arrives from inside the event loop that exec()
        // starts, which only then can be ended.
        QTimer::singleShot(0, &form, [&] {
            if (way == "shortcut") {
                QTest::keyClick(form.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
            } else if (way == "menu") {
                QMenu *menu = control<QMenu>(form, "帮助");
                // Opens the menu by its title, then clicks the end item at its own position inside
                // the drop-down.
                QTest::mouseClick(form.menuBar(), Qt::LeftButton, {},
                                  form.menuBar()->actionGeometry(menu->menuAction()).center());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(control<QAction>(form, "结束")).center());
            } else {
                // What the window system sends when its close box is clicked.
                QCloseEvent close;
                // Sent to the QWindow, as the window system's close request would be, rather than
                // calling close() on the widget.
                QCoreApplication::sendEvent(form.windowHandle(), &close);
            }
        });
        // Only if the program failed to end: stop waiting, with a status the test rejects.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        stuck.start(30000);

        // exec() returns 0 when the program quits normally; 99 means the 30-second timer ended it
        // instead.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(quitting.count(), 1);
        // A confirmation or other modal dialog would still be the active modal widget.
        QVERIFY(QApplication::activeModalWidget() == nullptr); // nothing was asked
    }
};

// QTEST_MAIN creates the application object; endsTheProgram runs its own exec() inside it.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
