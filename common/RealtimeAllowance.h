#pragma once

// Marks the few places where the audio path must allocate. Under the realtime sanitizer the
// scope is exempt from its checks; in every other build it compiles to nothing.
#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #define STELVANE_HAS_RTSAN 1
 #endif
#endif

// clang-format off
#if STELVANE_HAS_RTSAN
 #include <sanitizer/rtsan_interface.h>
 #define STELVANE_ALLOW_ALLOCATION __rtsan::ScopedDisabler stelvaneAllowAllocation
#else
 #define STELVANE_ALLOW_ALLOCATION do {} while (false)
#endif
// clang-format on
