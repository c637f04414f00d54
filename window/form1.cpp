#include "form1.h"

#include "platform/picturereader.h"
#include "platform/runtimeerror.h"

#include <QApplication>
#include <QFile>

namespace {

// Where the client area, below the menu bar, opens on the screen. The window description
// holds it too, but uic applies only the size of a window's stored geometry.
constexpr QPoint clientAreaPlace(437, 115);

// A picture built into the program (a Qt resource).
Picture carriedPicture(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(RuntimeError::FileNotFound, name + QStringLiteral(": ") + file.errorString());
    return decodePicture(file);
}

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window description's size is the client area's; the menu bar comes on top of it.
    const int menuHeight = menuBar()->heightForWidth(width());
    setGeometry(clientAreaPlace.x(), clientAreaPlace.y() - menuHeight, width(), height() + menuHeight);
    centralwidget->setPicture(carriedPicture(QStringLiteral(":/background.bmp")));
    Picture1->setPicture(carriedPicture(QStringLiteral(":/initial.jpg")));
    // The window opens with the focus on the first stop of the tab order.
    Command1->setFocus();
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
