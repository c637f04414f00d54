/*
 * Drives CommonDialog through Qt's QFileDialog and checks both what the dialog shows and what
 * CommonDialog reports back. Each test sets properties on a fresh CommonDialog whose parent is a
 * shown window. It then registers a handler for the next dialog through the dialogdriver helpers
 * and calls ShowOpen or ShowSave through show(), which turns a RuntimeError into its number so a
 * cancel can be compared with DialogCancelled. Handlers are registered before show() because
 * show() only returns once the dialog has been dismissed. One temporary folder serves every test
 * function, so files created in one remain for later ones.
 */
#include "dialogdriver.h"
#include "platform/commondialog.h"
#include "platform/qttranslations.h"
#include "platform/runtimeerror.h"

#include <QFile>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace dialogdriver;

namespace {

// Which of the two dialog calls show() makes; used as a data column, so each row picks one.
enum class Show { Open, Save };

// The number a call fails with, or 0.
int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const RuntimeError &error) {
        // Only RuntimeError is caught; any other exception leaves the test function.
        return error.number();
    }
    // A call that returns normally counts as 0, including a cancel while CancelError is off.
    return 0;
}

void touch(const QString &path)
{
    // Opening for writing creates an empty file, or truncates one left by an earlier test; QFile
    // closes it when it goes out of scope.
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

// init and cleanup run around each test function, so every test gets a new window and CommonDialog
// but shares m_folder.
class TestCommonDialog : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    // Its parent is m_window, so deleting the window in cleanup also frees it.
    CommonDialog *m_dialog = nullptr;
    // Created once per test object and removed along with it.
    QTemporaryDir m_folder;

    // Returns 0 when the call returns, otherwise the RuntimeError number, e.g. DialogCancelled
    // after a cancel while CancelError is set.
    int show(Show kind)
    {
        return errorOf([this, kind] { kind == Show::Open ? m_dialog->ShowOpen() : m_dialog->ShowSave(); });
    }

    // Absolute path of name inside the temporary folder; also used to build expected FileName
    // values.
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Confirms a first dialog on path, as an earlier command would have.
    void chooseEarlier(const QString &earlier)
    {
        // Save mode is used so the path need not exist; neither caller creates the file.
        chooseNext(earlier);
        QCOMPARE(show(Show::Save), 0);
        QCOMPARE(m_dialog->FileName(), earlier);
    }

    // Kept apart so that a failed comparison still lets the caller close the dialog.
    static void expectListing(QFileDialog *dialog, const QStringList &listed)
    {
        // QTRY_COMPARE retries until the listing equals the expected names or times out, since the
        // dialog's view fills in after it is shown.
        QTRY_COMPARE(listedNames(dialog), listed);
    }

private slots:
    void init()
    {
        // Without a valid folder every path() would be useless, so each test stops here first.
        QVERIFY(m_folder.isValid());
        m_window = new QWidget;
        m_dialog = new CommonDialog(m_window);
        // With this set, a cancel surfaces as RuntimeError::DialogCancelled;
        // cancelWithoutCancelErrorJustReturns turns it off again for its own check.
        m_dialog->setCancelError(true);
        // The window is shown so the dialog has a visible parent, which
        // showsItsTitleAndEachDescriptionAsGiven compares.
        m_window->show();
    }

    void cleanup()
    {
        // Deleting the window also deletes m_dialog, its child; both pointers are set again in the
        // next init.
        delete m_window;
    }

    // Each filter is made of description|pattern pairs; entries are the descriptions the dialog
    // must list, in order and verbatim, whether or not they carry a pattern list in parentheses.
    void showsItsTitleAndEachDescriptionAsGiven_data()
    {
        QTest::addColumn<Show>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("open, five patterns") << Show::Open << "打开文件"
            << "所有支持的格式(*.bmp;*.jpg;*.gif;*.pcx;*.ico)|*.bmp;*.jpg;*.gif;*.pcx;*.ico"
            << QStringList{"所有支持的格式(*.bmp;*.jpg;*.gif;*.pcx;*.ico)"};
        QTest::newRow("save, upper case pattern") << Show::Save << "保存为JPG文件"
            << "位图文件(*.JPG)|*.JPG" << QStringList{"位图文件(*.JPG)"};
        QTest::newRow("save, description without parentheses") << Show::Save << "Save"
            << "Pictures|*.bmp" << QStringList{"Pictures"};
        QTest::newRow("two pairs") << Show::Open << "Open"
            << "位图文件(*.bmp)|*.bmp|All files|*.*" << QStringList{"位图文件(*.bmp)", "All files"};
    }

    void showsItsTitleAndEachDescriptionAsGiven()
    {
        QFETCH(Show, kind);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QStringList, entries);
        m_dialog->setDialogTitle(title);
        m_dialog->setFilter(filter);
        QString shownTitle;
        QStringList shownEntries;
        QWidget *parent = nullptr;
        QFileDialog::AcceptMode mode{};
        // Everything is copied out inside the handler and compared after show() returns, so a
        // failed comparison never leaves the dialog open.
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            shownTitle = dialog->windowTitle();
            shownEntries = fileTypes(dialog);
            parent = dialog->parentWidget();
            mode = dialog->acceptMode();
            // Cancelling is the only way out here, hence the DialogCancelled result below.
            clickCancel(dialog);
        });
        QCOMPARE(show(kind), int(RuntimeError::DialogCancelled));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownEntries, entries);
        // The dialog must be a child of the window given to CommonDialog's constructor.
        QCOMPARE(parent, m_window);
        QCOMPARE(mode, kind == Show::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    }

    // Every row uses the same folder contents; listed is the sorted set of names the dialog must
    // show whatever the case of pattern or name, and photo.jpeg, notes.txt and the bare name jpg
    // never appear.
    void listsMatchingNamesInAnyLetterCase_data()
    {
        QTest::addColumn<Show>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("lower case pattern") << Show::Open << "位图文件(*.jpg)|*.jpg"
            << QStringList{"IMG_0001.JPG", "Mixed.JpG", "photo.jpg"};
        QTest::newRow("upper case pattern") << Show::Save << "位图文件(*.JPG)|*.JPG"
            << QStringList{"IMG_0001.JPG", "Mixed.JpG", "photo.jpg"};
        QTest::newRow("five patterns") << Show::Open
            << "所有支持的格式(*.bmp;*.jpg;*.gif;*.pcx;*.ico)|*.bmp;*.jpg;*.gif;*.pcx;*.ico"
            << QStringList{"ICON.Ico", "IMG_0001.JPG", "Mixed.JpG", "SCAN.BMP", "anim.GIF",
                           "old.pcx", "photo.jpg"};
    }

    void listsMatchingNamesInAnyLetterCase()
    {
        QFETCH(Show, kind);
        QFETCH(QString, filter);
        QFETCH(QStringList, listed);
        // Ten files in mixed letter cases; three of them match no pattern in any row.
        for (const char *name : {"IMG_0001.JPG", "photo.jpg", "Mixed.JpG", "SCAN.BMP", "anim.GIF",
                                 "old.pcx", "ICON.Ico", "photo.jpeg", "notes.txt", "jpg"})
            touch(path(name));
        m_dialog->setFilter(filter);
        QStringList handedOn;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            // The filters QFileDialog was given are captured before typing changes anything.
            handedOn = dialog->nameFilters();
            // Typing the folder path moves the dialog there, so its listing shows these files.
            type(dialog, m_folder.path());
            expectListing(dialog, listed);
            clickCancel(dialog);
        });
        QCOMPARE(show(kind), int(RuntimeError::DialogCancelled));

        // The desktop's own dialog may compare names case-sensitively: the patterns it is handed
        // must still take every letter case.
        QCOMPARE(handedOn.size(), 1);
        // Takes the text after the last '(' and drops the final character, e.g. 'X(a b)' gives 'a
        // b', which is then split on spaces into patterns.
        const QString inParentheses = handedOn.constFirst().section(u'(', -1).chopped(1);
        QStringList matched;
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files)) {
            // wildcardToRegularExpression matches case-sensitively here, so each letter case a
            // name uses must be spelled out by some pattern.
            for (const QString &pattern : inParentheses.split(u' ')) {
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
                    matched += name;
            }
        }
        // A name is added once for each pattern it matches, so overlapping patterns would list it
        // twice and fail the comparison.
        matched.sort();
        QCOMPARE(matched, listed);
    }

    // Covers both ways of cancelling, with FileName empty and with a path from an earlier
    // confirmed dialog.
    void cancelFailsAndKeepsFileName_data()
    {
        QTest::addColumn<bool>("earlierChoice");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("empty, Cancel button") << false << false;
        QTest::newRow("empty, Escape key") << false << true;
        QTest::newRow("earlier path, Cancel button") << true << false;
        QTest::newRow("earlier path, Escape key") << true << true;
    }

    void cancelFailsAndKeepsFileName()
    {
        QFETCH(bool, earlierChoice);
        QFETCH(bool, byEscape);
        const QString earlier = earlierChoice ? path("earlier.bmp") : QString();
        if (earlierChoice)
            chooseEarlier(earlier);
        // Both kinds run in turn against the same earlier value, so the second also checks that
        // the first cancel changed nothing.
        for (const Show kind : {Show::Open, Show::Save}) {
            whenShown<QFileDialog>([byEscape](QFileDialog *dialog) {
                // Text typed into the name field must not reach FileName when the dialog is then
                // cancelled.
                QTest::keyClicks(fileNameEdit(dialog), QStringLiteral("typed but not taken"));
                if (byEscape)
                    QTest::keyClick(fileNameEdit(dialog), Qt::Key_Escape);
                else
                    clickCancel(dialog);
            });
            QCOMPARE(show(kind), int(RuntimeError::DialogCancelled));
            QCOMPARE(m_dialog->FileName(), earlier);
        }
    }

    void cancelWithoutCancelErrorJustReturns()
    {
        m_dialog->setCancelError(false);
        // A result of 0 means the cancel raised no RuntimeError.
        cancelNext();
        QCOMPARE(show(Show::Save), 0);
        QCOMPARE(m_dialog->FileName(), QString());
    }

    // Each typed name must come back unchanged after the folder path, with no extension added from
    // the filter: e.g. 'picture' with *.ico gives <folder>/picture, and a trailing space is kept.
    void confirmedGivesTheFullPathAsTyped_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the filter's extension") << "位图文件(*.bmp)|*.bmp" << "picture.bmp";
        QTest::newRow("another extension") << "位图文件(*.bmp)|*.bmp" << "picture.png";
        QTest::newRow("no extension") << "位图文件(*.ico)|*.ico" << "picture";
        QTest::newRow("dots in the name") << "位图文件(*.JPG)|*.JPG" << "my.holiday.pictures";
        QTest::newRow("a space at the end") << "位图文件(*.gif)|*.gif" << "name ";
    }

    void confirmedGivesTheFullPathAsTyped()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        m_dialog->setFilter(filter);
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            type(dialog, m_folder.path());
            // Waits until the dialog has really moved to the folder; otherwise the name could be
            // resolved against the previous directory.
            QTRY_COMPARE(dialog->directory().absolutePath(), m_folder.path());
            type(dialog, typed);
        });
        QCOMPARE(show(Show::Save), 0);
        QCOMPARE(m_dialog->FileName(), path(typed));
    }

    void openTakesAnExistingFileWithoutAsking()
    {
        // Created first so the chosen path exists; its extension is upper case while the filter's
        // is lower.
        touch(path("photo.JPG"));
        m_dialog->setFilter(QStringLiteral("位图文件(*.jpg)|*.jpg"));
        chooseNext(path("photo.JPG"));
        QCOMPARE(show(Show::Open), 0);
        QCOMPARE(m_dialog->FileName(), path("photo.JPG"));
    }

    void asksBeforeReplacingAFile_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void asksBeforeReplacingAFile()
    {
        QFETCH(bool, replace);
        // The file exists before the dialog opens, so confirming its name must raise the replace
        // question.
        const QString existing = path("existing.bmp");
        touch(existing);
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            // Registered before typing, since typing the existing name is what brings the question
            // up.
            whenShown<QMessageBox>([&](QMessageBox *question) {
                // Records that the question names the file, not just that a question appeared.
                asked = question->text().contains(QStringLiteral("existing.bmp"));
                QTest::mouseClick(question->button(replace ? QMessageBox::Yes : QMessageBox::No),
                                  Qt::LeftButton);
            });
            type(dialog, existing);
            // After No the file dialog stays open, so the test cancels it itself, which makes
            // show() report DialogCancelled.
            if (!replace) {
                QVERIFY(dialog->isVisible());
                clickCancel(dialog);
            }
        });
        QCOMPARE(show(Show::Save), replace ? 0 : int(RuntimeError::DialogCancelled));
        QVERIFY(asked);
        // Declining and then cancelling leaves FileName empty; accepting sets it to the existing
        // file.
        QCOMPARE(m_dialog->FileName(), replace ? existing : QString());
    }

    void startsInTheFolderOfFileName()
    {
        // The subfolder must exist for the dialog to open in it; the earlier file inside it is
        // never created.
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("sub")));
        chooseEarlier(path("sub/earlier.bmp"));
        QString shownFolder;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            shownFolder = dialog->directory().absolutePath();
            clickCancel(dialog);
        });
        QCOMPARE(show(Show::Open), int(RuntimeError::DialogCancelled));
        // The folder of the previous FileName, not the file itself.
        QCOMPARE(shownFolder, path("sub"));
    }

    // Title and filter must be read afresh on each show.
    void earlierTitleAndFilterNeverShowLater()
    {
        QStringList titles, entries;
        // Appends each dialog's title and file types, then cancels; each dialog must contribute
        // exactly one entry for the final comparisons to hold.
        const auto record = [&](QFileDialog *dialog) {
            titles += dialog->windowTitle();
            entries += fileTypes(dialog);
            clickCancel(dialog);
        };
        m_dialog->setDialogTitle(QStringLiteral("打开文件"));
        m_dialog->setFilter(QStringLiteral("所有支持的格式(*.bmp;*.jpg)|*.bmp;*.jpg"));
        whenShown<QFileDialog>(record);
        // The DialogCancelled result is not checked here; only what was shown matters.
        show(Show::Open);
        m_dialog->setDialogTitle(QStringLiteral("保存为gif文件"));
        m_dialog->setFilter(QStringLiteral("位图文件(*.gif)|*.gif"));
        whenShown<QFileDialog>(record);
        show(Show::Save);
        QCOMPARE(titles, (QStringList{"打开文件", "保存为gif文件"}));
        QCOMPARE(entries, (QStringList{"所有支持的格式(*.bmp;*.jpg)", "位图文件(*.gif)"}));
    }

    void speaksTheDesktopsLanguage()
    {
        // Installs Qt's own translations for Chinese (China), which the Cancel button of the
        // widget-based dialog then uses.
        QVERIFY(installQtTranslations(QLocale(QLocale::Chinese, QLocale::China)));
        QString cancelText;
        whenShown<QFileDialog>([&](QFileDialog *dialog) {
            // The button is read from the dialog's QDialogButtonBox, so this test relies on Qt's
            // widget-based dialog.
            cancelText = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text();
            clickCancel(dialog);
        });
        show(Show::Open);
        // Translators are removed before comparing, so a failed QCOMPARE, which returns at once,
        // still leaves later tests untranslated.
        for (QTranslator *translator : qApp->findChildren<QTranslator *>())
            QCoreApplication::removeTranslator(translator);
        QCOMPARE(cancelText, QStringLiteral("取消"));
    }
};

// Creates the application object the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
