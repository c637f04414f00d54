#pragma once

#include "picture.h"

#include <QIODevice>

// Writes the whole file for a picture to device, whatever name it will go under: the icon
// file it came from, or a Windows bitmap that keeps every pixel. Throws RuntimeError.
void encodePicture(const Picture &picture, QIODevice &device);
