/*
 * Frames a picture and draws it stretched. setPicture drops the cached pixmap and repaints; view
 * rebuilds the pixmap only when the device-pixel size of the contents differs from the cache;
 * paintEvent draws it inside the frame.
 */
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
    m_view = QPixmap();
    update();
}

QPixmap ImageBox::view()
{
    const qreal ratio = devicePixelRatioF();
    // A 100×50 box at ratio 2 gives a 200×100 pixmap.
    const QSize size = (QSizeF(contentsRect().size()) * ratio).toSize();
    if (m_picture.isNull() || size.isEmpty())
        return QPixmap();
    if (m_view.size() != size) {
        m_view = QPixmap::fromImage(m_picture.image().scaled(size, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation));
        m_view.setDevicePixelRatio(ratio);
    }
    return m_view;
}

void ImageBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter(this).drawPixmap(contentsRect().topLeft(), view());
}
