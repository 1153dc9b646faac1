// Planted: the charts must not reach the windows.
#include "ui/Form1.h"
