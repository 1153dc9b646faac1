// Planted: the line window, a program of its own, must not reach the main window.
#include "ui/main/Form1.h"
