#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QRect>
#include <QScreen>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WindowControllers.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"
#include "ui/ReminderModels.h"

namespace davezor {

class BreakOverlayModel;
class QuickRuntime;

// The window controllers on Qt Quick. Full-screen windows cover each screen's whole
// geometry; cards sit in the top-right corner of the usable area of the screen in use, in
// the floating stack. How a window reaches the screen (unmanaged X11 windows, layer
// surfaces, plain toplevels) is the runtime's surface policy's (SurfacePolicy.h), never
// decided here.

class QtOverlayWindowController final : public QObject, public OverlayWindowController {
    Q_OBJECT
public:
    QtOverlayWindowController(QuickRuntime& runtime, const Clock& clock, Scheduler& scheduler);
    ~QtOverlayWindowController() override;

    void show(BreakEngine& engine, AppSettings& settings) override;
    void hide() override;
    bool hasWindows() const override { return !windows_.empty(); }
    void prepare(BreakEngine& engine, AppSettings& settings) override;
    void prepareBriefly(BreakEngine& engine, AppSettings& settings) override;

    // The windows in screen order (for tests).
    std::vector<QQuickView*> windows() const;
    // The hidden windows kept for the next break (for tests).
    std::vector<QQuickView*> keptWindows() const;
    // The window that takes the keyboard (on the screen under the pointer).
    QQuickView* keyWindow() const { return key_; }

    // How long focus may stay elsewhere before the break windows come back on top.
    static constexpr int reraiseDelayMs = 250;
    // The same for a managed break view (GNOME and weston through XWayland): the window
    // manager itself moved the keyboard to the user's window, so nothing is gained by
    // waiting, and every key typed meanwhile reaches that window.
    static constexpr int managedReraiseDelayMs = 30;
    // How long after prepare() the hidden windows are built.
    static constexpr int prepareDelayMs = 1000;
    // The same after prepareBriefly(): the menu or panel that offers the break is drawn
    // and done opening, and the pointer is still on its way to the entry.
    static constexpr int briefPrepareDelayMs = 300;
    // However far off the announced break is, the windows built for it keep Qt Quick
    // loaded no longer than this.
    static constexpr double maxHoldSeconds = 600;

private:
    // One break window and the screen it was built for.
    struct Kept {
        QPointer<QQuickView> view;
        QPointer<BreakOverlayModel> model;
        QPointer<QScreen> screen;
        QRect geometry;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusMoved(QWindow* now);
    void reraise();
    // The keyboard to the key window; on X11 at the server's current time, and held there
    // by a grab until the break ends where the window is unmanaged.
    void takeKeyboard();
    void releaseKeyboard();
    bool ours(const QWindow* window) const;
    bool keeps() const;
    bool keptFitScreens() const;
    void dropKept();
    void build(BreakEngine& engine, AppSettings& settings, QScreen* primary);
    // The hidden windows for a coming break, unless the kept ones fit. `untilDue`: they keep
    // Qt Quick loaded until the engine's break is due, not only for the usual idle time.
    void buildAhead(BreakEngine& engine, AppSettings& settings, bool untilDue);

    QuickRuntime& runtime_;
    const Clock& clock_;
    Scheduler& scheduler_;
    std::vector<QPointer<QQuickView>> windows_;
    std::vector<Kept> kept_;
    const BreakEngine* keptEngine_ = nullptr;
    const AppSettings* keptSettings_ = nullptr;
    QPointer<QQuickView> key_;
    bool reraisePending_ = false;
    bool grabbed_ = false;
    bool refusedSaid_ = false;
};

class QtHeadsUpWindowController final : public QObject, public HeadsUpWindowController {
    Q_OBJECT
public:
    QtHeadsUpWindowController(QuickRuntime& runtime, const Clock& clock, Scheduler& scheduler);
    ~QtHeadsUpWindowController() override;

    void show(BreakEngine& engine, AppSettings& settings) override;
    void hide() override;
    bool isShown() const override { return panel_ != nullptr; }

    // Told of every press on the card (the usage events).
    void setActionObserver(HeadsUpModel::ActionObserver observer) {
        observer_ = std::move(observer);
    }
    QQuickView* panel() const { return panel_; }

private:
    QuickRuntime& runtime_;
    const Clock& clock_;
    Scheduler& scheduler_;
    HeadsUpModel::ActionObserver observer_;
    QPointer<QQuickView> panel_;
};

class QtFloatingCountdownWindowController final : public QObject,
                                                  public FloatingCountdownWindowController {
    Q_OBJECT
public:
    static constexpr Duration followInterval = 0.08;
    static constexpr Duration followTolerance = 0.03;

    QtFloatingCountdownWindowController(QuickRuntime& runtime, const Clock& clock,
                                        Scheduler& scheduler);
    ~QtFloatingCountdownWindowController() override;

    void show(BreakEngine& engine, AppSettings& settings, bool followsCursor) override;
    void hide() override;
    bool isShown() const override { return panel_ != nullptr; }

    // Moves the capsule beside the pointer, or to the top-right corner, inside the screen.
    void reposition();
    QQuickView* panel() const { return panel_; }
    bool isFollowing() const { return followTimer_ != nullptr; }

private:
    QuickRuntime& runtime_;
    const Clock& clock_;
    Scheduler& scheduler_;
    QPointer<QQuickView> panel_;
    std::unique_ptr<Timer> followTimer_;
    bool followsCursor_ = false;
    Lifetime lifetime_;
};

class QtDimOverlayWindowController final : public QObject, public DimOverlayWindowController {
    Q_OBJECT
public:
    static constexpr Duration stay = 3.0;

    QtDimOverlayWindowController(QuickRuntime& runtime, Scheduler& scheduler);
    ~QtDimOverlayWindowController() override;

    void pulse() override;
    bool isPulsing() const override { return !windows_.empty(); }
    // Starts the fade-out now; what the pulse's own delayed job does after `stay`.
    void fadeOut();

    std::vector<QQuickView*> windows() const;

private:
    QuickRuntime& runtime_;
    Scheduler& scheduler_;
    std::vector<QPointer<QQuickView>> windows_;
    std::vector<QPointer<QQuickView>> leaving_;  // fading out, deleted when done
    std::uint64_t generation_ = 0;
    Lifetime lifetime_;
};

class QtToastWindowController final : public QObject, public ToastWindowController {
    Q_OBJECT
public:
    QtToastWindowController(QuickRuntime& runtime, Scheduler& scheduler);
    ~QtToastWindowController() override;

    void show(const std::string& symbol, const std::string& title, const std::string& message,
              Duration duration) override;
    void hide() override;
    bool isShown() const override { return panel_ != nullptr; }

    QQuickView* panel() const { return panel_; }

private:
    QuickRuntime& runtime_;
    Scheduler& scheduler_;
    QPointer<QQuickView> panel_;
    std::uint64_t dismissGeneration_ = 0;
    Lifetime lifetime_;
};

}  // namespace davezor
