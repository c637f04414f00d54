#include "picturewriter.h"
