/*
 * Main window whose widgets come from the uic-generated Ui::Form1; its constructor connects the
 * buttons and the exit action to these slots.
 */
#pragma once

#include "ui_form1.h"

#include <QMainWindow>

class Form1 : public QMainWindow, private Ui::Form1
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

private slots:
    void OnFormLoad();
    void OnExitClick();
    void OnOpenClick();
    void OnSaveBmpClick();
    void OnSaveJpgClick();
    void OnSaveGifClick();
    void OnSavePcxClick();
    void OnSaveIcoClick();
};
