#include "commondialog.h"

#include "runtimeerror.h"

#include <QFileInfo>

namespace {

// "*.jpg" becomes "*.[jJ][pP][gG]", so a camera's IMG_0001.JPG is listed under "*.jpg" too.
QString anyCaseGlob(QStringView pattern)
{
    QString glob;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (lower == upper)
            glob += c;
        else
            glob += u'[' + QString(lower) + upper + u']';
    }
    return glob;
}

// Qt shows only the text before a name filter's trailing "(patterns)" when details are hidden,
// so each description keeps its own text, parentheses and all, in the dialog's list.
QStringList nameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList globs;
        for (const QString &pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            globs += anyCaseGlob(pattern.trimmed());
        filters += parts.at(i) + QStringLiteral(" (") + globs.join(u' ') + u')';
    }
    return filters;
}

} // namespace

CommonDialog::CommonDialog(QWidget *parent) : QWidget(parent)
{
    hide();
}

void CommonDialog::setDialogTitle(const QString &title)
{
    enter(u"DialogTitle");
    m_title = title;
}

void CommonDialog::setFilter(const QString &filter)
{
    enter(u"Filter");
    m_filter = filter;
}

void CommonDialog::setCancelError(bool on)
{
    m_cancelError = on;
}

void CommonDialog::ShowOpen()
{
    enter(u"ShowOpen");
    runDialog(QFileDialog::AcceptOpen);
}

void CommonDialog::ShowSave()
{
    enter(u"ShowSave");
    runDialog(QFileDialog::AcceptSave);
}

void CommonDialog::runDialog(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(window());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Without a title of our own the dialog keeps its own "Open" or "Save As" caption.
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title);
    if (const QStringList filters = nameFilters(m_filter); !filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_fileName.isEmpty())
        dialog.setDirectory(QFileInfo(m_fileName).absolutePath());

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_fileName = dialog.selectedFiles().constFirst();
        return;
    }
    if (m_cancelError)
        throw RuntimeError(RuntimeError::DialogCancelled, QStringLiteral("The dialog was cancelled"));
}

void CommonDialog::enter(QStringView member)
{
    if (failureHook)
        failureHook(member);
}
