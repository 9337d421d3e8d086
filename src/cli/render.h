// `glacitype render STORE.dat (--overview | --channel N) [--sensitivity POS]
// [--threshold POS] [--caption] -o OUT.png`: the viewer picture (521 x 280)
// as "Waterfall" or "Glacitype" draws it from STORE.dat on a white picture
// right after start-up, saved as a PNG file. When store.json (STORE.json)
// is beside it, a time ruler goes under the picture; --caption adds the
// caption strip of a grab above it.
#pragma once

#include <string>
#include <vector>

namespace glacitype {

// args: what follows the subcommand name. 0 on success; 2 on bad input or
// an output that cannot be written, with one line on stderr and no output
// file.
int RunRender(const std::vector<std::string>& args);

}  // namespace glacitype
