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

namespace davezor {

class SystemLog;

// Windows above everything when Qt draws straight to a Wayland compositor that offers
// zwlr_layer_shell_v1 (sway, KWin): each window becomes a surface on the overlay layer,
// which sits above full-screen windows and panels, takes the keyboard only when asked
// and never changes another window's state.
//
// Two routes give the role, the same to the rest of the shell: KDE's layer-shell-qt where
// the build found it (it sets the window's shell integration before Qt shows it), else
// the shell's own code: Qt gives a window no role when it has Qt::BypassWindowManagerHint
// and QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT is set, and the role is then given here, on
// Qt's own connection, before Qt draws the first frame.
class LayerShell : public QObject {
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
    ~LayerShell() override = default;
    LayerShell(const LayerShell&) = delete;
    LayerShell& operator=(const LayerShell&) = delete;

    // "layer-shell-qt" or "own role".
    virtual const char* route() const = 0;
    // Set before the window is first shown, so that Qt makes no toplevel of it.
    virtual void prepare(QWindow* window) = 0;
    // Shows a prepared window as a layer surface: on `screen` (null: the output the
    // compositor chooses, usually the one in use), `right`/`top` from the corner for a
    // card. False when the window could not be given the role; it is then hidden.
    virtual bool show(QWindow* window, Role role, QScreen* screen, int right = 0, int top = 0) = 0;
    // Moves a card's surface to `right`/`top` from its output's corner. False when the
    // window has no card surface (then it is placed as any window).
    static bool place(QWindow* window, int right, int top);
    // Ends the layer role before the window goes (also done when it is destroyed).
    static void release(QWindow* window);

    // What a window with a layer role carries, as a child object that place() and
    // release() find.
    class Attached : public QObject {
    public:
        Attached(QWindow* window, bool fills);
        // False once the surface shows nowhere (its output went).
        virtual bool place(int right, int top) = 0;
        bool fills() const { return fills_; }

    private:
        bool fills_;
    };

protected:
    explicit LayerShell(SystemLog* log) : log_(log) {}
    void fellBack(const char* why) const;
    static const char* scopeOf(Role role);
    // Clicks on the window go through to the windows below.
    static void passPointerThrough(QWindow* window);

    SystemLog* log_;
};

namespace layer_shell_detail {
// Whether the compositor lists zwlr_layer_shell_v1; with `bind`, the bound global (version
// 3 at most) comes back in *bound, its events on `queue`.
bool offered(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1** bound);
// The route through layer-shell-qt; null where the build has none.
std::unique_ptr<LayerShell> throughLayerShellQt(SystemLog* log);
}  // namespace layer_shell_detail

}  // namespace davezor
