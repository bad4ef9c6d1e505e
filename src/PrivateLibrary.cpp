// The private library is the static libraries of the program's own code, linked whole
// (CMakeLists.txt); a shared library needs a source of its own besides.
namespace davezor {}
