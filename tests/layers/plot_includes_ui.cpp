// Planted: the charts must not reach the windows, not even their common pieces.
#include "ui/common/ChartView.h"
