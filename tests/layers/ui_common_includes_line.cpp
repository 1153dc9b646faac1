// Planted: what every window is built from must not reach the line window.
#include "ui/line/LineWindow.h"
