#pragma once
// Programmer errors: a broken precondition stops a debug or sanitizer build at the place where it
// happened, with the condition and a message, instead of surfacing frames later as a crash
// elsewhere. Release builds compile the checks away; data and I/O errors never use this (they are
// reported through their own status).
#include <cstdio>
#include <cstdlib>

#if defined(GW_ASSERTS)
#define GW_ASSERT(condition, message)                                                        \
  do {                                                                                       \
    if (!(condition)) ::gw::detail::AssertFailed(#condition, message, __FILE__, __LINE__); \
  } while (false)
#else
#define GW_ASSERT(condition, message) \
  do {                                \
    (void)sizeof(condition);          \
  } while (false)
#endif

namespace gw::detail {
[[noreturn]] inline void AssertFailed(const char* condition, const char* message, const char* file,
                                      int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
  std::abort();
}
}  // namespace gw::detail
