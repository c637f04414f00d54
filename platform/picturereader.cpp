#include "picturereader.h"
