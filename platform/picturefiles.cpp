#include "picturefiles.h"
