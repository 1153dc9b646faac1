// Planted: the file formats must not reach the run.
#include "run/RunSequence.h"
