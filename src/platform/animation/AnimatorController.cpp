#include "platform/animation/AnimatorController.h"
