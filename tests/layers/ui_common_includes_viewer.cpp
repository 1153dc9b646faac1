// Planted: what every window is built from must not reach the results viewer.
#include "ui/viewer/ResultsViewer.h"
