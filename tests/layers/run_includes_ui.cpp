// Planted: the run must not reach the window.
#include "ui/main/Form1.h"
