#include "support/machine_fixture.h"
