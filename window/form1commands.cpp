/*
 * Button handlers that open a picture into Picture1 and save it through CommonDialog1. Every step
 * runs under ResumeNext, so a failing dialog or file call is absorbed. Each handler then returns
 * early or carries on, as the recorded error decides.
 */
#include "form1.h"

#include "platform/picturefiles.h"
#include "platform/resumenext.h"

namespace {

// The five save buttons run these same steps and differ only in the dialog's title and filter.
void SaveShownPicture(CommonDialog *CommonDialog1, ImageBox *Picture1, const QString &title,
                      const QString &filter)
{
    ResumeNext step;
    step([&] { CommonDialog1->setDialogTitle(title); });
    step([&] { CommonDialog1->setFilter(filter); });
    // False when ShowSave throws, whether by cancellation or by any other failure.
    const bool chosen = step.test([&] { CommonDialog1->ShowSave(); return true; });
    // An empty file name ends the handler before the recorded error is even looked at.
    if (step.test([&] { return CommonDialog1->FileName().isEmpty(); }))
        return;
    if (step.lastError() == RuntimeError::DialogCancelled)
        return;
    // A dialog that failed otherwise chose nothing in this run: never write to an older path.
    if (!chosen)
        return;
    QString path;
    step([&] { path = CommonDialog1->FileName(); });
    // A failure in SavePicture is caught by the step, and nothing follows it.
    step([&] { SavePicture(Picture1->picture(), path); });
}

} // namespace

void Form1::OnOpenClick()
{
    ResumeNext step;
    step([&] { CommonDialog1->setDialogTitle(QStringLiteral("打开文件")); });
    step([&] {
        CommonDialog1->setFilter(QStringLiteral(
            "所有支持的格式(*.bmp;*.jpg;*.gif;*.pcx;*.ico)|*.bmp;*.jpg;*.gif;*.pcx;*.ico"));
    });
    step([&] { CommonDialog1->ShowOpen(); });
    if (step.test([&] { return CommonDialog1->FileName().isEmpty(); }))
        return;
    if (step.lastError() == RuntimeError::DialogCancelled)
        return;
    QString path;
    step([&] { path = CommonDialog1->FileName(); });
    // A failed load leaves the shown picture as it was, since setPicture runs only after
    // LoadPicture returns.
    step([&] { Picture1->setPicture(LoadPicture(path)); });
}

void Form1::OnSaveBmpClick()
{
    SaveShownPicture(CommonDialog1, Picture1, QStringLiteral("保存为BMP文件"), QStringLiteral("位图文件(*.bmp)|*.bmp"));
}

void Form1::OnSaveJpgClick()
{
    SaveShownPicture(CommonDialog1, Picture1, QStringLiteral("保存为JPG文件"), QStringLiteral("位图文件(*.JPG)|*.JPG"));
}

void Form1::OnSaveGifClick()
{
    SaveShownPicture(CommonDialog1, Picture1, QStringLiteral("保存为gif文件"), QStringLiteral("位图文件(*.gif)|*.gif"));
}

void Form1::OnSavePcxClick()
{
    SaveShownPicture(CommonDialog1, Picture1, QStringLiteral("保存为pcx文件"), QStringLiteral("位图文件(*.pcx)|*.pcx"));
}

void Form1::OnSaveIcoClick()
{
    SaveShownPicture(CommonDialog1, Picture1, QStringLiteral("保存为ico文件"), QStringLiteral("位图文件(*.ico)|*.ico"));
}
