// Planted: the solver must not reach the march.
#include "calc/March.h"
