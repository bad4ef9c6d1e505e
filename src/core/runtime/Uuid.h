#pragma once

#include <string>

namespace davezor {

// A random (version 4) identifier in the canonical upper-case 8-4-4-4-12 form.
std::string makeUuid();

}  // namespace davezor
