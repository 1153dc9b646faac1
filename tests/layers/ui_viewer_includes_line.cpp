// The control: a window includes the one below it and what every window is built from.
#include "ui/common/ChartView.h"
#include "ui/line/LineWindow.h"
