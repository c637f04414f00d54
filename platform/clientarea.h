#pragma once

#include "picture.h"

#include <QWidget>

// The client area of a window: paints the window's background picture once, at its own size,
// from the top-left corner; the window's back colour shows wherever the picture doesn't reach.
class ClientArea : public QWidget
{
    Q_OBJECT
public:
    explicit ClientArea(QWidget *parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(const Picture &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
};
