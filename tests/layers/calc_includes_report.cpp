// Planted: the march must not reach the file formats.
#include "report/ResultFile.h"
