// Planted: the line's computation must not reach the file formats.
#include "report/ResultFile.h"
