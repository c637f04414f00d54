#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers the modal dialogs that a call or a click opens, the way a person would, from inside
// the dialog's own event loop. Arm it before the call that opens the dialog.
namespace dialogdriver {

// Runs answer on the next modal widget of kind W once it is up.
template<typename W>
void whenShown(std::function<void(W *)> answer, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [answer, triesLeft] {
        if (auto *widget = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // A person works in the active window: keys then reach the widget with the focus.
            widget->activateWindow();
            if (!QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget; }))
                QFAIL("the dialog never became the active window");
            answer(widget);
        }
        else if (triesLeft > 0)
            whenShown<W>(answer, triesLeft - 1);
        else
            QFAIL("the expected dialog never appeared");
    });
}

inline QLineEdit *fileNameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// A key goes where the keyboard is: to the completion list while one is open under the field.
inline void press(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : focus, key, modifiers);
}

// Clicks into the file name field, replaces what it holds with text and presses Enter, after
// Escape has closed the list of completions if one has opened, so that Enter takes the text
// as typed.
inline void type(QFileDialog *dialog, const QString &text)
{
    QLineEdit *edit = fileNameEdit(dialog);
    QTest::mouseClick(edit, Qt::LeftButton);
    press(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    if (QApplication::activePopupWidget())
        press(edit, Qt::Key_Escape);
    press(edit, Qt::Key_Return);
}

inline void clickCancel(QFileDialog *dialog)
{
    QPushButton *cancel = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                              ->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

inline void chooseNext(const QString &path)
{
    whenShown<QFileDialog>([path](QFileDialog *dialog) { type(dialog, path); });
}

inline void cancelNext()
{
    whenShown<QFileDialog>(clickCancel);
}

// The entries of the dialog's list of file types, as the person sees them.
inline QStringList fileTypes(QFileDialog *dialog)
{
    const auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries += combo->itemText(i);
    return entries;
}

// The names listed in the folder the dialog shows.
inline QStringList listedNames(QFileDialog *dialog)
{
    const auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names += view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

} // namespace dialogdriver
