#include "platform/nav/NavMeshAgent.h"
