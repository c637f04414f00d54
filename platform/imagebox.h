#pragma once

#include "picture.h"

#include <QFrame>
#include <QPixmap>

// A box inside a plain one-pixel frame that shows its whole picture stretched to fill the
// box, whatever the picture's proportions.
class ImageBox : public QFrame
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);

    Picture picture() const { return m_picture; }
    void setPicture(const Picture &picture);

    // The picture as the box shows it. Scaling a large picture is slow, so this is made once
    // per picture and box size, never on a mere repaint.
    QPixmap view();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QPixmap m_view;
};
