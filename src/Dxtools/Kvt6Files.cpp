#include "Dxtools/Kvt6Files.h"

int KeepPixels = 0;
