#pragma once

#include "picture.h"

#include <QByteArray>

// Makes a picture from the bytes of a picture file, recognising the format from the content
// alone (BMP, JPEG, GIF, ICO, PCX). Throws RuntimeError when the bytes are not a picture
// it can read, or describe one larger than it will hold in memory.
Picture decodePicture(const QByteArray &bytes);
