#include "imagebox.h"

#include <QPainter>

ImageBox::ImageBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ImageBox::setPicture(const Picture &picture)
{
    m_picture = picture;
    m_scaled = QPixmap();
    update();
}

void ImageBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    if (m_scaled.size() != contentsRect().size())
        m_scaled = QPixmap::fromImage(m_picture.image().scaled(contentsRect().size(), Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation));
    QPainter(this).drawPixmap(contentsRect().topLeft(), m_scaled);
}
