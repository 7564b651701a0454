// The edition profile this build is made against. Each deliverable (and its test
// binary) is compiled with one of the two; this is the only place that chooses.
#pragma once

#if defined(VARNOCK_COMPACT_EDITION)
#include "base/compact_profile.h"
#else
#include "base/console_profile.h"
#endif
