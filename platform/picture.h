#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <memory>

// The in-memory picture a window or image box holds. Immutable once made; copies share it,
// and it lives as long as something holds it.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image);
    // A picture read from an icon file: all its images, and the file's own bytes so that
    // writing it again gives the same icon file back.
    Picture(QList<QImage> iconImages, QByteArray iconFile);

    bool isNull() const { return !d; }
    // The image shown: for an icon, its largest image.
    QImage image() const;
    QList<QImage> images() const;
    // The bytes of the icon file the picture was read from; empty for any other picture.
    QByteArray iconFile() const;
    // Identity of the shared data, for caches of derived views.
    const void *key() const { return d.get(); }

    friend bool operator==(const Picture &a, const Picture &b) { return a.d == b.d; }

private:
    struct Data;
    std::shared_ptr<const Data> d;
};
