#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AutomationRunner.h"
#include "platform/HotKeys.h"
#include "platform/IdleTimeSource.h"
#include "platform/InputActivity.h"
#include "platform/LoginItem.h"
#include "platform/PowerEvents.h"
#include "platform/ScreenLocker.h"
#include "platform/SoundPlayer.h"
#include "platform/StatusItemPort.h"
#include "platform/SystemActivity.h"
#include "platform/WindowControllers.h"
#include "runtime/Scheduler.h"

namespace davezor {

// Stand-ins for every outside facility, for a program composed before its desktop pieces
// exist: each does nothing, quietly, and answers as a machine with nothing to report would.
// The window stand-ins draw nothing but keep their shown state, so that the logic that asks
// "is a break on screen?" behaves as with real windows.

class NullSystemActivity final : public SystemActivity {
public:
    std::optional<ApplicationInfo> frontmostApplication() const override { return std::nullopt; }
    bool isFullScreen(std::int32_t) const override { return false; }
    std::shared_ptr<const RunningApplications> runningApplications() const override {
        return empty_;
    }
    bool isMicrophoneInUse() const override { return false; }
    std::optional<std::string> ownBundleIdentifier() const override { return std::nullopt; }
    std::vector<ApplicationInfo> applicationsWithWindows() const override { return {}; }

private:
    std::shared_ptr<const RunningApplications> empty_ = std::make_shared<RunningApplications>();
};

// Never idle.
class NullIdleTimeSource final : public IdleTimeSource {
public:
    double secondsSinceLastInput() const override { return 0; }
};

// Never typing.
class NullInputActivity final : public InputActivity {
public:
    double secondsSinceLastKeyDown() const override {
        return std::numeric_limits<double>::infinity();
    }
    double secondsSinceLastLeftDrag() const override {
        return std::numeric_limits<double>::infinity();
    }
};

// Never emits.
class NullPowerEvents final : public PowerEvents {};
class NullDisplayEvents final : public DisplayEvents {};

// Every combination refused.
class NullHotKeys final : public HotKeys {
public:
    void registerAction(Action, Handler) override {}
    void unregisterAll() override {}
};

class NullSoundPlayer final : public SoundPlayer {
public:
    void play(std::string_view, float) override {}
};

class NullScreenLocker final : public ScreenLocker {
public:
    void lock() override {}
};

// No entry: launch at login is off and cannot be switched on.
class NullLoginItem final : public LoginItem {
public:
    std::string entryPath() const override { return {}; }
    bool isEnabled() const override { return false; }
    bool setEnabled(bool) override { return false; }
};

// Runs nothing; a test run reports failure on a later pass.
class NullAutomationRunner final : public AutomationRunner {
public:
    explicit NullAutomationRunner(Scheduler& scheduler) : scheduler_(scheduler) {}
    void run(AutomationKind, std::string_view) override {}
    void test(AutomationKind, std::string_view, Completion completion) override {
        scheduler_.post([completion = std::move(completion)] {
            if (completion) completion(false);
        });
    }

private:
    Scheduler& scheduler_;
};

class NullStatusItem final : public StatusItemPort {
public:
    void setActions(Action, Action) override {}
    void installPanel(Action, Action) override {}
    void update(const BreakEngine&, const AppConfig&) override {}
    void openPanel() override {}
    void setOnBreakOffered(Action) override {}
};

class NullSettingsWindowController final : public SettingsWindowController {
public:
    void show(AppSettings&, StatsStore&, BreakEngine&) override {}
};

class NullOverlayWindowController final : public OverlayWindowController {
public:
    void show(BreakEngine&, AppSettings&) override { shown_ = true; }
    void hide() override { shown_ = false; }
    bool hasWindows() const override { return shown_; }

private:
    bool shown_ = false;
};

class NullHeadsUpWindowController final : public HeadsUpWindowController {
public:
    void show(BreakEngine&, AppSettings&) override { shown_ = true; }
    void hide() override { shown_ = false; }
    bool isShown() const override { return shown_; }

private:
    bool shown_ = false;
};

class NullFloatingCountdownWindowController final : public FloatingCountdownWindowController {
public:
    void show(BreakEngine&, AppSettings&, bool) override { shown_ = true; }
    void hide() override { shown_ = false; }
    bool isShown() const override { return shown_; }

private:
    bool shown_ = false;
};

// A pulse that is over at once.
class NullDimOverlayWindowController final : public DimOverlayWindowController {
public:
    void pulse() override {}
    bool isPulsing() const override { return false; }
};

// A toast that is gone at once (nothing would dismiss it otherwise).
class NullToastWindowController final : public ToastWindowController {
public:
    void show(const std::string&, const std::string&, const std::string&, Duration) override {}
    void hide() override {}
    bool isShown() const override { return false; }
};

// One of each, for composing the program while the desktop pieces are missing. Replace
// the members the program has real implementations for.
struct NullPlatform {
    explicit NullPlatform(Scheduler& scheduler) : automation(scheduler) {}

    NullSystemActivity activity;
    NullIdleTimeSource idleTime;
    NullInputActivity input;
    NullPowerEvents power;
    NullDisplayEvents displays;
    NullHotKeys hotKeys;
    NullSoundPlayer sounds;
    NullScreenLocker screenLocker;
    NullLoginItem loginItem;
    NullAutomationRunner automation;
    NullStatusItem statusItem;
    NullSettingsWindowController settingsWindow;
    NullOverlayWindowController overlay;
    NullHeadsUpWindowController headsUp;
    NullFloatingCountdownWindowController floating;
    NullDimOverlayWindowController dim;
    NullToastWindowController toast;
};

}  // namespace davezor
