// Where the running program's file is, whatever its command line said: a program started
// from the menu or through PATH sees only its bare name in argv[0].
#pragma once

#include <string>

namespace engine {

// The folder holding the running executable, with no trailing slash; empty when the
// system cannot tell.
std::string program_dir();

}  // namespace engine
