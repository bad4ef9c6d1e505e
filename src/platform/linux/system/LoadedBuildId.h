#pragma once

#include <string>

namespace davezor {

// The GNU build id (hex) of the loaded object that holds `address`, read from its notes in
// memory; empty if it has none. The windows module carries the id of the private library it
// was linked with, and is only used with that same library.
std::string loadedBuildId(const void* address);

// The id of the private library this is part of.
std::string privateLibraryBuildId();

}  // namespace davezor
