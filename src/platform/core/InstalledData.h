#pragma once
// Where an installed game keeps its data: <prefix>/share/gunwheel beside <prefix>/bin, found from
// the running executable, so the prefix can be anywhere.
#include <string>
#include <string_view>

namespace gw {

// The path of `relative` under the installed data folder, or empty when the game does not run
// from an installation (a build tree has no share/gunwheel beside it) or the path is not there.
std::string InstalledDataPath(std::string_view relative);

}  // namespace gw
