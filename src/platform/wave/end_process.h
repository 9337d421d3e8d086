// How the program ends once its work is done, the window's and every
// headless command's alike.
#pragma once

namespace glacitype::wave {

// Ends the process with `status`, once the caller's own objects are closed:
// the output streams flushed and, in a sanitizer build, the leak check run,
// but no exit-time destructors of the libraries. They have nothing left to
// close for the program, and one that tears down a connection while a
// library thread still serves it aborts a process that has already closed
// and written everything (a sound library once did so on one stop in
// fifteen).
[[noreturn]] void EndProcess(int status);

}  // namespace glacitype::wave
