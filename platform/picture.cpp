/*
 * Holds a picture's images in immutable shared data. A plain picture has a single image; an icon
 * keeps all its images, the file's bytes and the index of the one shown.
 */
#include "picture.h"

struct Picture::Data
{
    QList<QImage> images;
    qsizetype shown = 0;
    QByteArray iconFile;
};

Picture::Picture(QImage image)
    : d(std::make_shared<const Data>(Data{{std::move(image)}, 0, {}}))
{
}

Picture::Picture(QList<QImage> iconImages, QByteArray iconFile)
{
    qsizetype largest = 0;
    // Compares areas in 64 bits; on a tie the earlier image wins, so 32×32 followed by 16×64 keeps
    // 32×32.
    for (qsizetype i = 1; i < iconImages.size(); ++i) {
        const QSize a = iconImages.at(i).size(), b = iconImages.at(largest).size();
        if (qint64(a.width()) * a.height() > qint64(b.width()) * b.height())
            largest = i;
    }
    d = std::make_shared<const Data>(Data{std::move(iconImages), largest, std::move(iconFile)});
}

QImage Picture::image() const
{
    return d && !d->images.isEmpty() ? d->images.at(d->shown) : QImage();
}

QList<QImage> Picture::images() const
{
    return d ? d->images : QList<QImage>();
}

QByteArray Picture::iconFile() const
{
    return d ? d->iconFile : QByteArray();
}
