#include "platform/nav/NavMesh.h"
