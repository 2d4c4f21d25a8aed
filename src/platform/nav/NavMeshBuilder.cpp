#include "platform/nav/NavMeshBuilder.h"
