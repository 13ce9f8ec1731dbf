#include "runtime/demo_main.h"
