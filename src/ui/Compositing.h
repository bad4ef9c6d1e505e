#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QQuickImageProvider>
#include <QString>
#include <QWindow>
#include <optional>

namespace davezor {

// Whether the desktop blends translucent windows. On X11 without a compositing manager
// window opacity does nothing and transparent pixels show black, so the shell cuts cards to
// their shape and gives the dim pulse a picture of what lies behind it instead.
bool desktopComposites();
bool onX11();
// Qt's X11 platform on XWayland: X clients of a Wayland compositor.
bool throughXWayland();

// Whether the X window manager stacks windows it does not manage (override-redirect) below
// full-screen windows: weston's, through XWayland. There the break view must be a managed
// full-screen window of its own to be seen above a full-screen application.
bool unmanagedWindowsStayBelowFullScreen();

// Whether the X window manager gives the keyboard to no window it does not manage, once it
// moved the keyboard away itself: Mutter's, through XWayland, which follows no focus an X
// client sets after it gave the keyboard to a Wayland window. There the break view must be
// a managed window for the keyboard to come back to it.
bool unmanagedWindowsGetNoKeyboard();

// The desktop's work area (_NET_WORKAREA of the current desktop, in device-independent
// pixels): the desktop less its bars. Empty off X11 or when the window manager sets none.
std::optional<QRect> desktopWorkArea();

// Keeps a window out of task bars and pagers (X11; set before the window is first shown).
void keepOffTaskbar(QWindow* window);

// Lets only `region` of the window take the pointer; the rest passes clicks to what lies
// below while it is still drawn (a shadow). X11's input shape, Wayland's input region.
void setInputRegion(QWindow* window, const QRegion& region);

// Pictures of the screens taken just before the dim pulse covers them, by name.
class BackdropStore {
public:
    static QString put(const QImage& image);  // the name to load it by
    static void remove(const QString& name);
    static QImage get(const QString& name);
    static constexpr const char* providerName = "backdrop";
};

class BackdropProvider final : public QQuickImageProvider {
public:
    BackdropProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace davezor
