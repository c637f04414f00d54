#include "form1.h"

#include <QApplication>

Form1::Form1(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    connect(结束, &QAction::triggered, this, &Form1::OnExitClick);
    connect(Command1, &QPushButton::clicked, this, &Form1::OnOpenClick);
    connect(Command2, &QPushButton::clicked, this, &Form1::OnSaveBmpClick);
    connect(Command3, &QPushButton::clicked, this, &Form1::OnSaveJpgClick);
    connect(Command4, &QPushButton::clicked, this, &Form1::OnSaveGifClick);
    connect(Command5, &QPushButton::clicked, this, &Form1::OnSavePcxClick);
    connect(Command6, &QPushButton::clicked, this, &Form1::OnSaveIcoClick);
    OnFormLoad();
}

void Form1::OnFormLoad()
{
    CommonDialog1->setCancelError(true);
}

void Form1::OnExitClick()
{
    QApplication::exit(0);
}
