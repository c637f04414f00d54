#pragma once

#include <QString>
#include <QWidget>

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
    QString FileName() const { return m_fileName; }
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on);

    // Both return once the user has closed the dialog; a cancel while CancelError is on
    // throws RuntimeError::DialogCancelled.
    void ShowOpen();
    void ShowSave();

private:
    QString m_title;
    QString m_filter;
    QString m_fileName;
    bool m_cancelError = false;
};
