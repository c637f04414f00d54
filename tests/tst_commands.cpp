/*
 * Drives Form1's six buttons through real file dialogs, which dialogdriver answers from inside
 * each dialog's event loop, and checks what each command reads, writes and shows. Each test starts
 * in init with a fresh Form1 and an empty temporary folder; cleanup discards both and clears
 * CommonDialog's failureHook. A dialog's answer is armed with choose, cancel or whenShown before
 * click, because the modal dialog runs inside the click. Written files are compared by pixels read
 * back through LoadPicture, and verifyNothingWasShown fails on any other window that a command
 * raised.
 */
#include "dialogdriver.h"
#include "fixture.h"
#include "platform/commondialog.h"
#include "platform/imagebox.h"
#include "platform/picturefiles.h"
#include "platform/runtimeerror.h"
#include "window/form1.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dialogdriver;

namespace {

const QString fixtures = QStringLiteral(FIXTURES_DIR "/commands/");

QImage pixels(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A file that can't be loaded gives a null image after a warning, so the comparison fails with the
// reason in the log instead of ending the test with an exception.
QImage pixelsOf(const QString &path)
{
    try {
        return pixels(LoadPicture(path).image());
    } catch (const RuntimeError &error) {
        qWarning() << error.what();
        return {};
    }
}

// Holds a button number, its dialog title and its single file-type entry.
struct Member
{
    int button;
    QString title;
    QString fileType;
};

// Each command's button, dialog title and the one entry of its list of file types.
const QList<Member> members = {
    {1, "打开文件", "所有支持的格式(*.bmp;*.jpg;*.gif;*.pcx;*.ico)"},
    {2, "保存为BMP文件", "位图文件(*.bmp)"},
    {3, "保存为JPG文件", "位图文件(*.JPG)"},
    {4, "保存为gif文件", "位图文件(*.gif)"},
    {5, "保存为pcx文件", "位图文件(*.pcx)"},
    {6, "保存为ico文件", "位图文件(*.ico)"},
};

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

    Form1 *m_form = nullptr;
    // Replaced after every test in cleanup, so each test's folder listing starts out empty.
    QTemporaryDir m_folder;
    // Class names of the other modal windows seen during a click; verifyNothingWasShown requires
    // the list to be empty.
    QStringList m_intruders;

    QString path(const QString &name) const { return m_folder.filePath(name); }
    ImageBox *picture1() const { return m_form->findChild<ImageBox *>(QStringLiteral("Picture1")); }
    CommonDialog *commonDialog1() const { return m_form->findChild<CommonDialog *>(QStringLiteral("CommonDialog1")); }

    // Clicks the button; any modal window other than the file dialog that shows up while its
    // command runs is noted and closed, since the commands never speak.
    void click(int button)
    {
        // Polls every 10 ms from within the command's nested event loops. It lives on the stack,
        // so it stops once click returns.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // File dialogs are left to whatever answer was armed.
            if (modal && !qobject_cast<QFileDialog *>(modal)) {
                m_intruders += QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        watch.start();
        auto *command = m_form->findChild<QPushButton *>(QStringLiteral("Command%1").arg(button));
        QTest::mouseClick(command, Qt::LeftButton);
    }

    void choose(int button, const QString &chosen)
    {
        // The answer is armed first: the dialog is modal, so nothing after the click runs until
        // the dialog has closed.
        chooseNext(chosen);
        click(button);
    }

    void cancel(int button)
    {
        cancelNext();
        click(button);
    }

    QStringList folderListing() const { return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Nothing but the window itself may show once a command has ended.
    void verifyNothingWasShown()
    {
        QCOMPARE(m_intruders, QStringList());
        QWidgetList shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                shown += widget;
        }
        // Comparing the whole list means that any extra visible top-level window fails, not only a
        // missing form.
        QCOMPARE(shown, QWidgetList{m_form});
    }

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_intruders.clear();
        m_form = new Form1;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }

    void cleanup()
    {
        CommonDialog::failureHook = nullptr;
        delete m_form;
        m_folder.remove();
        // remove deletes the folder, and the new QTemporaryDir creates a fresh one for the next
        // test.
        m_folder = QTemporaryDir();
    }

    void eachCommandShowsItsOwnTitleAndFileType_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("earlier");
        for (qsizetype i = 0; i < members.size(); ++i) {
            // The previous button, wrapping around. For example, i = 0 gives (0 + 5) % 6 = 5, so
            // Command1 is tested after Command6.
            const int earlier = members.at((i + members.size() - 1) % members.size()).button;
            QTest::addRow("Command%d after Command%d", members.at(i).button, earlier) << int(i) << earlier;
        }
    }

    void eachCommandShowsItsOwnTitleAndFileType()
    {
        QFETCH(int, member);
        QFETCH(int, earlier);
        // The cancelled command leaves its own title and filter on CommonDialog1, so what is seen
        // next must have been set by this command.
        cancel(earlier);
        QString title;
        QStringList fileTypes;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            fileTypes = dialogdriver::fileTypes(dialog);
            clickCancel(dialog);
        });
        click(members.at(member).button);
        QCOMPARE(title, members.at(member).title);
        QCOMPARE(fileTypes, QStringList{members.at(member).fileType});
        // The property still holds the title after the dialog has closed.
        QCOMPARE(commonDialog1()->DialogTitle(), members.at(member).title);
    }

    void cancelReadsAndWritesNothing_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("earlierPath");
        for (const Member &member : members) {
            QTest::addRow("Command%d, FileName empty", member.button) << member.button << false;
            QTest::addRow("Command%d, FileName from before", member.button) << member.button << true;
        }
    }

    void cancelReadsAndWritesNothing()
    {
        QFETCH(int, button);
        QFETCH(bool, earlierPath);
        const QString earlier = path("earlier.bmp");
        // Command2 saves the initial picture as earlier.bmp and leaves that path in FileName.
        if (earlierPath) {
            choose(2, earlier);
            // Another picture under the earlier name shows whether a cancelled open read it;
            // an old time shows whether a cancelled save wrote it.
            QVERIFY(QFile::remove(earlier));
            QVERIFY(QFile::copy(fixtures + "quadrants.bmp", earlier));
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        const QStringList listing = folderListing();
        const QByteArray bytes = contentOf(earlier);
        const QDateTime modified = QFileInfo(earlier).lastModified();
        const Picture shown = picture1()->picture();

        cancel(button);

        QVERIFY(picture1()->picture() == shown);
        QCOMPARE(folderListing(), listing);
        QCOMPARE(contentOf(earlier), bytes);
        QCOMPARE(QFileInfo(earlier).lastModified(), modified);
        // Cancelling leaves FileName as it was: empty, or the earlier path.
        QCOMPARE(commonDialog1()->FileName(), earlierPath ? earlier : QString());
        verifyNothingWasShown();
    }

    void openReplacesThePictureAndSaveWritesTheLastOpened()
    {
        const Picture initial = picture1()->picture();
        choose(1, fixtures + "quadrants.bmp");
        QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(fixtures + "quadrants.bmp"));
        choose(1, fixtures + "stripes.gif");
        QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(fixtures + "stripes.gif"));
        QVERIFY(!(picture1()->picture() == initial));

        choose(2, path("saved.bmp"));
        // Save writes the last opened picture, stripes.gif, not the first one.
        QCOMPARE(pixelsOf(path("saved.bmp")), pixelsOf(fixtures + "stripes.gif"));
        verifyNothingWasShown();
    }

    void unreadableFileKeepsThePicture_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("not a picture\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated bitmap") << contentOf(fixtures + "quadrants.bmp").left(80);
    }

    void unreadableFileKeepsThePicture()
    {
        QFETCH(QByteArray, content);
        QFile bad(path("bad.bmp"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        QCOMPARE(bad.write(content), content.size());
        bad.close();
        const Picture shown = picture1()->picture();

        // A failed open must leave the shown picture in place and raise no message.
        choose(1, path("bad.bmp"));
        QVERIFY(picture1()->picture() == shown);
        verifyNothingWasShown();

        // The next open still works, so the failed run left nothing stuck.
        choose(1, fixtures + "quadrants.bmp");
        QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(fixtures + "quadrants.bmp"));
    }

    void saveBeforeAnyOpenWritesTheInitialPicture()
    {
        choose(3, path("first.JPG"));
        const QImage written = pixelsOf(path("first.JPG"));
        // The window starts with an 800×600 picture. The JPG button writes a bitmap, so the pixels
        // compare exactly.
        QCOMPARE(written.size(), QSize(800, 600));
        QCOMPARE(written, pixels(picture1()->picture().image()));
    }

    void everyButtonWritesTheSameContent()
    {
        choose(1, fixtures + "quadrants.bmp");
        const QStringList names = {"a.bmp", "a.JPG", "a.gif", "a.pcx", "a.ico"};
        // Buttons 2 to 6 save to a.bmp through a.ico, in that order.
        for (int button = 2; button <= 6; ++button)
            choose(button, path(names.at(button - 2)));
        const QByteArray first = contentOf(path(names.constFirst()));
        QVERIFY(!first.isEmpty());
        // Identical bytes under every name show that the extension never picks the format.
        for (const QString &name : names)
            QCOMPARE(contentOf(path(name)), first);
        // a.ico holds a bitmap, which LoadPicture recognises by its content.
        QCOMPARE(pixelsOf(path("a.ico")), pixelsOf(fixtures + "quadrants.bmp"));
    }

    void writesAtExactlyThePathTyped_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("typed");
        QTest::newRow("bitmap name in the icon dialog") << 6 << "picture.bmp";
        QTest::newRow("no extension") << 2 << "picture";
        QTest::newRow("unoffered extension") << 3 << "picture.png";
        QTest::newRow("several dots") << 5 << "my.pcx.picture";
    }

    void writesAtExactlyThePathTyped()
    {
        QFETCH(int, button);
        QFETCH(QString, typed);
        choose(button, path(typed));
        // Only the typed name appears: no extension is added or swapped.
        QCOMPARE(folderListing(), QStringList{typed});
        QCOMPARE(pixelsOf(path(typed)), pixels(picture1()->picture().image()));
        QCOMPARE(commonDialog1()->FileName(), path(typed));
    }

    void unwritablePathIsSkippedWithoutAWord_data()
    {
        QTest::addColumn<QString>("unwritable");
        QTest::newRow("folder that does not exist") << "missing/picture.bmp";
        // "plain" is a regular file that the test copies in, so nothing can be created below it.
        QTest::newRow("below a regular file") << "plain/picture.bmp";
    }

    void unwritablePathIsSkippedWithoutAWord()
    {
        QFETCH(QString, unwritable);
        QVERIFY(QFile::copy(fixtures + "quadrants.bmp", path("plain")));
        const QStringList listing = folderListing();
        const Picture shown = picture1()->picture();

        choose(2, path(unwritable));
        QCOMPARE(folderListing(), listing);
        QVERIFY(picture1()->picture() == shown);
        verifyNothingWasShown();

        // A later save to a valid path still succeeds.
        choose(2, path("next.bmp"));
        QVERIFY(QFileInfo::exists(path("next.bmp")));
    }

    void cancelThatEndedOneRunDoesNotEndTheNext_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::newRow("open") << 1 << "stripes.gif" << "quadrants.bmp";
        QTest::newRow("save") << 4 << "one.gif" << "two.gif";
    }

    void cancelThatEndedOneRunDoesNotEndTheNext()
    {
        QFETCH(int, button);
        QFETCH(QString, first);
        QFETCH(QString, next);
        // Open reads from the fixtures folder, and save writes into the temporary folder.
        const QString folder = button == 1 ? fixtures : m_folder.path() + u'/';
        // A path in FileName lets the cancel itself, not an empty name, end the cancelled run.
        choose(button, folder + first);
        // The cancel ends only this run; the next choose must then complete normally.
        cancel(button);
        choose(button, folder + next);
        if (button == 1)
            QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(folder + next));
        else
            QCOMPARE(folderListing(), (QStringList{first, next}));
        verifyNothingWasShown();
    }

    void failureWhileSettingStillOpensTheDialog_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("failing");
        // Buttons 1 and 5, each paired with each of the two properties that are set before the
        // dialog.
        for (int button : {1, 5}) {
            for (const char *member : {"DialogTitle", "Filter"})
                QTest::addRow("Command%d, %s", button, member) << button << QString::fromLatin1(member);
        }
    }

    void failureWhileSettingStillOpensTheDialog()
    {
        QFETCH(int, button);
        QFETCH(QString, failing);
        // The hook is given each CommonDialog member's name and throws only for the named one.
        CommonDialog::failureHook = [failing](QStringView member) {
            if (member == failing)
                throw RuntimeError(RuntimeError::OutOfMemory, QStringLiteral("injected"));
        };
        const QString chosen = button == 1 ? fixtures + "stripes.gif" : path("out.pcx");
        bool opened = false;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            opened = true;
            type(dialog, chosen);
        });
        click(button);
        // A failed setting must not keep the dialog from opening.
        QVERIFY(opened);
        if (button == 1)
            QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(chosen));
        else
            QCOMPARE(pixelsOf(chosen), pixels(picture1()->picture().image()));
        verifyNothingWasShown();
    }

    void saveDialogThatFailsOtherwiseWritesNothing()
    {
        choose(1, fixtures + "quadrants.bmp");
        choose(2, path("earlier.bmp"));
        QFile file(path("earlier.bmp"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        const QByteArray bytes = contentOf(path("earlier.bmp"));

        // With ShowSave failing, the command must not rewrite the file named in the FileName left
        // by the earlier save.
        CommonDialog::failureHook = [](QStringView member) {
            if (member == u"ShowSave")
                throw RuntimeError(RuntimeError::OutOfMemory, QStringLiteral("injected"));
        };
        click(6);
        QCOMPARE(contentOf(path("earlier.bmp")), bytes);
        // The day-old time would have moved if the file had been rewritten.
        QCOMPARE(QFileInfo(path("earlier.bmp")).lastModified(), old);
        QCOMPARE(folderListing(), QStringList{"earlier.bmp"});
        verifyNothingWasShown();
    }

    void openDialogThatFailsOtherwiseGoesOnWithFileName()
    {
        QVERIFY(QFile::copy(fixtures + "quadrants.bmp", path("current")));
        choose(1, path("current"));
        // The same name now holds other content, so the result shows whether the file was read
        // again.
        QVERIFY(QFile::remove(path("current")));
        QVERIFY(QFile::copy(fixtures + "stripes.gif", path("current")));
        CommonDialog::failureHook = [](QStringView member) {
            if (member == u"ShowOpen")
                throw RuntimeError(RuntimeError::OutOfMemory, QStringLiteral("injected"));
        };
        click(1);
        // After ShowOpen fails, the command still loads whatever FileName holds.
        QCOMPARE(pixels(picture1()->picture().image()), pixelsOf(path("current")));
        verifyNothingWasShown();
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
