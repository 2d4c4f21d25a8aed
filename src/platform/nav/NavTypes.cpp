#include "platform/nav/NavTypes.h"
