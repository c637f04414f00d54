/*
 * Keeps the picture to paint, repaints on each change, and draws it from the top-left corner
 * whenever it isn't null.
 */
#include "clientarea.h"

#include <QPainter>

ClientArea::ClientArea(QWidget *parent) : QWidget(parent)
{
}

void ClientArea::setPicture(const Picture &picture)
{
    m_picture = picture;
    update();
}

void ClientArea::paintEvent(QPaintEvent *)
{
    if (!m_picture.isNull())
        QPainter(this).drawImage(0, 0, m_picture.image());
}
