#pragma once

#include "picture.h"

#include <QByteArray>

// The whole file that is written for a picture, whatever the name it goes under: the icon
// file it came from, or a Windows bitmap that keeps every pixel. Throws RuntimeError.
QByteArray encodePicture(const Picture &picture);
