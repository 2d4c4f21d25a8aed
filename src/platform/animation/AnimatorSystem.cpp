#include "platform/animation/AnimatorSystem.h"
