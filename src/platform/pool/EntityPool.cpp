#include "platform/pool/EntityPool.h"
