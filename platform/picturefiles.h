#pragma once

#include "picture.h"

#include <QString>

// Reads the picture file at path. Throws RuntimeError with the reason when it can't.
Picture LoadPicture(const QString &path);

// Writes picture to a file at path, replacing any file there only once the new one is
// complete. Throws RuntimeError with the reason when it can't; the old file is then intact.
void SavePicture(const Picture &picture, const QString &path);
