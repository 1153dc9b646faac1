// Planted: the run lies below the charts and must not reach them.
#include "plot/Chart.h"
