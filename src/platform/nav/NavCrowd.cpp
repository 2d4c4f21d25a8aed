#include "platform/nav/NavCrowd.h"
