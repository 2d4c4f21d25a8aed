#include "platform/animation/AnimationTypes.h"
