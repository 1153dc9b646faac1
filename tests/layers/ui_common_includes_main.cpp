// Planted: what every window is built from must not reach the main window.
#include "ui/main/Form1.h"
