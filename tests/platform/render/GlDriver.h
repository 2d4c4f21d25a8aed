#pragma once
// Helpers for tests that make a GL context.
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace gw::testing {

// Mesa's driver keeps memory from its own globals; when SDL unloads it at the end of a test those
// globals go and LeakSanitizer reports the memory as leaked (with no stack, the code is gone).
// Holding one more reference to every library loaded once a context exists keeps the driver
// mapped, so leak detection stays on for our code without the driver's false reports.
inline void KeepGlDriverLoaded() {
  static bool done = false;
  if (done) return;
  done = true;
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0]) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace gw::testing
