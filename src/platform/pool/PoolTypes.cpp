#include "platform/pool/PoolTypes.h"
