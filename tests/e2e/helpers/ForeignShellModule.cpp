// A windows module from another build: its private library's id is not the one the program
// runs with, so the program must not make its windows with it.
extern "C" __attribute__((visibility("default"))) void* davezor_make_shell_windows(const void*) {
    __builtin_trap();
}

extern "C" __attribute__((visibility("default"))) const char* davezor_shell_private_build_id() {
    return "0123456789abcdef0123456789abcdef01234567";
}
