#pragma once

#include "picture.h"

#include <QByteArray>
#include <QIODevice>

// Makes a picture from a picture file's content, recognising the format from the content
// alone (BMP, JPEG, GIF, ICO, PCX). Throws RuntimeError when the content is not a picture
// it can read, or describes one larger than it will hold in memory.
Picture decodePicture(QIODevice &device);
Picture decodePicture(const QByteArray &bytes);
