#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>

// The window's one file dialog: keeps its title, filter and file name between uses and opens
// a modal open-file or save-as dialog on request. Never shown itself.
class CommonDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CommonDialog(QWidget *parent = nullptr);

    QString DialogTitle() const { return m_title; }
    void setDialogTitle(const QString &title);
    // "description|pattern;pattern|description|pattern…"
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // The full path chosen in the last confirmed dialog; a cancelled dialog leaves it as it was.
    QString FileName() const { return m_fileName; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on);

    // Both return once the user has closed the dialog; a cancel while CancelError is on
    // throws RuntimeError::DialogCancelled.
    void ShowOpen();
    void ShowSave();

    // Called with the member's name ("DialogTitle", "Filter", "ShowOpen", "ShowSave") on entry,
    // so that tests can make one of them fail the way the commands must survive it. The
    // program never sets it.
    static inline std::function<void(QStringView member)> failureHook;

private:
    void runDialog(QFileDialog::AcceptMode mode);
    static void enter(QStringView member);

    QString m_title;
    QString m_filter;
    QString m_fileName;
    bool m_cancelError = false;
};
