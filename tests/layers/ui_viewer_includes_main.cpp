// Planted: the results viewer must not reach the main window that opens it.
#include "ui/main/Form1.h"
