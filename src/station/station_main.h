// `glacitype station`: the unattended station, run with no display.
#pragma once

#include <string>
#include <vector>

namespace glacitype {

// The arguments after "station". Exit code 0 after a stop signal, 2 for a
// bad command line.
int RunStation(const std::vector<std::string>& args);

}  // namespace glacitype
