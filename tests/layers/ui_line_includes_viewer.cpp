// Planted: the line window, a program of its own, must not reach the results viewer.
#include "ui/viewer/ResultsViewer.h"
