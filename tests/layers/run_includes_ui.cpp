// Planted: the run must not reach the window.
#include "ui/Form1.h"
