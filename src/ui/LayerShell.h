#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>

class QScreen;
class QWindow;
struct wl_display;
struct wl_event_queue;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace davezor {

class SystemLog;

// Windows above everything when Qt draws straight to a Wayland compositor that offers
// zwlr_layer_shell_v1 (sway, KWin): each window becomes a surface on the overlay layer,
// which sits above full-screen windows and panels, takes the keyboard only when asked
// and never changes another window's state.
//
// Qt gives a window no role when it has Qt::BypassWindowManagerHint and
// QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is set; the layer role is then given here, on
// Qt's own connection, before Qt draws the first frame. The layer shell's events go to a
// queue of ours, read on the main thread.
class LayerShell final : public QObject {
public:
    enum class Role {
        keyCover,  // covers its output and takes the keyboard (the break view in use)
        cover,     // covers its output, pointer only (the break view elsewhere)
        dim,       // covers its output, no keyboard, no pointer
        card,      // top-right corner of the output the compositor chooses, no keyboard
    };

    // Null unless Qt runs on Wayland and the compositor offers the layer shell.
    // `log` hears of each window that falls back to a plain one.
    static std::unique_ptr<LayerShell> connect(SystemLog* log = nullptr);
    ~LayerShell() override;
    LayerShell(const LayerShell&) = delete;
    LayerShell& operator=(const LayerShell&) = delete;

    // Set before the window is first shown, so that Qt makes no toplevel of it.
    static void prepare(QWindow* window);
    // Shows a prepared window as a layer surface: on `screen` (null: the output the
    // compositor chooses, usually the one in use), `right`/`top` from the corner for a
    // card. False when the window could not be given the role; it is then hidden.
    bool show(QWindow* window, Role role, QScreen* screen, int right = 0, int top = 0);
    // Moves a card's surface to `right`/`top` from its output's corner. False when the
    // window has no card surface (then it is placed as any window).
    static bool place(QWindow* window, int right, int top);
    // Ends the layer role before the window goes (also done when it is destroyed).
    static void release(QWindow* window);

private:
    class Surface;
    LayerShell(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1* shell,
               SystemLog* log);
    void fellBack(const char* why) const;
    void dispatch();
    void surfaceAdded();
    void surfaceRemoved();

    SystemLog* log_;
    wl_display* display_;
    wl_event_queue* queue_;
    zwlr_layer_shell_v1* shell_;
    QTimer poll_;
    int surfaces_ = 0;
};

}  // namespace davezor
