#pragma once

#include "picture.h"

#include <QFrame>
#include <QPixmap>

// A framed box that shows its picture scaled to fill the box, whatever its proportions.
class ImageBox : public QFrame
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(const Picture &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QPixmap m_scaled;
};
