#include "platform/nav/NavMeshSystem.h"
