// A small X client for the tests: opens one window with the given WM_CLASS and its own
// _NET_WM_PID, optionally asking to be full screen, prints "ready" and waits to be killed.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s instance class [fullscreen|sandboxed]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 100, 100, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    std::string cls = std::string(argv[1]) + '\0' + argv[2] + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        cls.size(), cls.data());
    // "sandboxed": the pid a program in a pid namespace of its own would claim.
    const bool sandboxed = argc > 3 && std::strcmp(argv[3], "sandboxed") == 0;
    const std::uint32_t pid = sandboxed ? 2u : static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    if (argc > 3 && std::strcmp(argv[3], "fullscreen") == 0) {
        const xcb_atom_t fs = intern(c, "_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern(c, "_NET_WM_STATE"), XCB_ATOM_ATOM,
                            32, 1, &fs);
    }
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("ready %u\n", w);
    std::fflush(stdout);
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) std::free(ev);
    xcb_disconnect(c);
    return 0;
}
