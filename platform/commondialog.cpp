#include "commondialog.h"

CommonDialog::CommonDialog(QWidget *parent) : QWidget(parent)
{
    hide();
}

void CommonDialog::setDialogTitle(const QString &title) { m_title = title; }
void CommonDialog::setFilter(const QString &filter) { m_filter = filter; }
void CommonDialog::setCancelError(bool on) { m_cancelError = on; }
void CommonDialog::ShowOpen() {}
void CommonDialog::ShowSave() {}
