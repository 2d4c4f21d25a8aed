#include "platform/animation/Animator.h"
