/*
 * Follows the /proc/self/exe link and climbs two folders to the prefix, so /opt/g/bin/x looks
 * under /opt/g/share/gunwheel; failed lookups give an empty string.
 */
#include "platform/core/InstalledData.h"

#include <filesystem>

namespace gw {

std::string InstalledDataPath(std::string_view relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path path = exe.parent_path().parent_path() / "share" / "gunwheel" / relative;
  if (!fs::exists(path, ec)) return {};
  return path.string();
}

}  // namespace gw
