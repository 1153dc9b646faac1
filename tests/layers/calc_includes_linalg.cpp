// The control: an include one layer down builds.
#include "linalg/LinEq.h"
#include "platform/MessageSink.h"
