#include "arcade/CreditServices.h"

int CreditLineCentred = 1;

SideRunFigures GetSideRunFigures(int side) { return {}; }
