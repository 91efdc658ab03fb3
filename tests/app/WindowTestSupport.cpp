// The window tests' fixture is compiled once, with its meta-object.

#include "WindowTestSupport.h"
