/*
 * Gives the application its window controllers from the start, while the module with the real
 * windows is opened only on demand. For the controllers, a request to show or prepare goes through
 * ShellLoader::windows(), which opens the module on the first such call and returns the same
 * windows afterwards. Requests to hide and questions about state go through loaded(), so they
 * never cause a load and answer as if no window were up. The one attempt covers the folders in
 * order; once it has failed, windows() keeps returning null and show requests do nothing.
 */
#include "ui/ShellLoader.h"

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "platform/linux/system/LoadedBuildId.h"
#include "platform/linux/system/ResidentPages.h"

namespace davezor {

// The stand-ins handed out before the module is open.
namespace {

// The methods look the windows up on each call rather than keeping a pointer, so a controller
// taken before the module was open starts working once it is.
class OverlayStand final : public OverlayWindowController {
public:
    explicit OverlayStand(ShellLoader& shell) : shell_(shell) {}
    void show(BreakEngine& engine, AppSettings& settings) override {
        if (ShellWindows* w = shell_.windows()) w->overlay().show(engine, settings);
    }
    // Nothing can be on screen before the module is open, so hiding then must not pay for loading
    // Qt Quick.
    void hide() override {
        if (ShellWindows* w = shell_.loaded()) w->overlay().hide();
    }
    bool hasWindows() const override {
        ShellWindows* w = shell_.loaded();
        return w != nullptr && w->overlay().hasWindows();
    }
    // Unlike hide(), this opens the module, so a later show() finds it already loaded.
    void prepare(BreakEngine& engine, AppSettings& settings) override {
        if (ShellWindows* w = shell_.windows()) w->overlay().prepare(engine, settings);
    }
    void prepareBriefly(BreakEngine& engine, AppSettings& settings) override {
        if (ShellWindows* w = shell_.windows()) w->overlay().prepareBriefly(engine, settings);
    }

private:
    ShellLoader& shell_;
};

class HeadsUpStand final : public HeadsUpWindowController {
public:
    explicit HeadsUpStand(ShellLoader& shell) : shell_(shell) {}
    void show(BreakEngine& engine, AppSettings& settings) override {
        if (ShellWindows* w = shell_.windows()) w->headsUp().show(engine, settings);
    }
    void hide() override {
        if (ShellWindows* w = shell_.loaded()) w->headsUp().hide();
    }
    bool isShown() const override {
        ShellWindows* w = shell_.loaded();
        return w != nullptr && w->headsUp().isShown();
    }

private:
    ShellLoader& shell_;
};

class FloatingStand final : public FloatingCountdownWindowController {
public:
    explicit FloatingStand(ShellLoader& shell) : shell_(shell) {}
    void show(BreakEngine& engine, AppSettings& settings, bool followsCursor) override {
        if (ShellWindows* w = shell_.windows()) w->floating().show(engine, settings, followsCursor);
    }
    void hide() override {
        if (ShellWindows* w = shell_.loaded()) w->floating().hide();
    }
    bool isShown() const override {
        ShellWindows* w = shell_.loaded();
        return w != nullptr && w->floating().isShown();
    }

private:
    ShellLoader& shell_;
};

class DimStand final : public DimOverlayWindowController {
public:
    explicit DimStand(ShellLoader& shell) : shell_(shell) {}
    void pulse() override {
        if (ShellWindows* w = shell_.windows()) w->dim().pulse();
    }
    bool isPulsing() const override {
        ShellWindows* w = shell_.loaded();
        return w != nullptr && w->dim().isPulsing();
    }

private:
    ShellLoader& shell_;
};

class ToastStand final : public ToastWindowController {
public:
    explicit ToastStand(ShellLoader& shell) : shell_(shell) {}
    // If the module cannot be opened the message is dropped, not queued for later.
    void show(const std::string& symbol, const std::string& title, const std::string& message,
              Duration duration) override {
        if (ShellWindows* w = shell_.windows()) w->toast().show(symbol, title, message, duration);
    }
    void hide() override {
        if (ShellWindows* w = shell_.loaded()) w->toast().hide();
    }
    bool isShown() const override {
        ShellWindows* w = shell_.loaded();
        return w != nullptr && w->toast().isShown();
    }

private:
    ShellLoader& shell_;
};

class SettingsStand final : public SettingsWindowController {
public:
    explicit SettingsStand(ShellLoader& shell) : shell_(shell) {}
    // The settings window builds its model from the objects of the first call and keeps using
    // those, so later calls should pass the same three, and they must outlive the model.
    void show(AppSettings& settings, StatsStore& stats, BreakEngine& engine) override {
        if (ShellWindows* w = shell_.windows()) w->settings().show(settings, stats, engine);
    }

private:
    ShellLoader& shell_;
};

// Unlike the controllers above, this holds a real window of its own, made on the first show() and
// kept through close(), so the next show() reuses it. isShown() and close() ask only that window
// and so never open the module.
class PanelStand final : public PanelWindow {
public:
    PanelStand(ShellLoader& shell, MenuBarPanelModel& model) : shell_(shell), model_(model) {}
    bool isShown() const override { return panel_ && panel_->isShown(); }
    void show(std::optional<ScreenRect> anchor) override {
        if (!panel_) {
            if (ShellWindows* w = shell_.windows()) panel_ = w->makePanel(model_);
        }
        if (panel_) panel_->show(anchor);
    }
    void close() override {
        if (panel_) panel_->close();
    }

private:
    ShellLoader& shell_;
    MenuBarPanelModel& model_;
    // Made with the runtime inside the loader's windows, so this object must be destroyed before
    // the ShellLoader is.
    std::unique_ptr<PanelWindow> panel_;
};

}  // namespace

struct ShellLoader::Stand {
    explicit Stand(ShellLoader& shell)
        : overlay(shell), headsUp(shell), floating(shell), dim(shell), toast(shell), settings(shell) {}
    OverlayStand overlay;
    HeadsUpStand headsUp;
    FloatingStand floating;
    DimStand dim;
    ToastStand toast;
    SettingsStand settings;
};

// *this is handed over before construction ends, which works because the members of Stand only
// store the reference. stand_ is also declared last, so it is initialised after windows_ and
// tried_ and destroyed before them.
ShellLoader::ShellLoader(ShellContext context, SystemLog& log,
                         std::vector<std::string> moduleFolders)
    : context_(std::move(context)),
      log_(log),
      folders_(std::move(moduleFolders)),
      stand_(std::make_unique<Stand>(*this)) {}

// The module stays open to the end of the process: Qt keeps pointers into it (meta-objects,
// QML types, resources) that outlive these windows.
ShellLoader::~ShellLoader() = default;

OverlayWindowController& ShellLoader::overlay() { return stand_->overlay; }
HeadsUpWindowController& ShellLoader::headsUp() { return stand_->headsUp; }
FloatingCountdownWindowController& ShellLoader::floating() { return stand_->floating; }
DimOverlayWindowController& ShellLoader::dim() { return stand_->dim; }
ToastWindowController& ShellLoader::toast() { return stand_->toast; }
SettingsWindowController& ShellLoader::settings() { return stand_->settings; }

std::unique_ptr<PanelWindow> ShellLoader::makePanel(MenuBarPanelModel& model) {
    return std::make_unique<PanelStand>(*this, model);
}

ShellWindows* ShellLoader::windows() {
    if (windows_ || tried_) return windows_.get();
    // Set before the attempt, so a failed search is neither repeated nor logged again on every
    // show.
    tried_ = true;
    const auto began = std::chrono::steady_clock::now();
    // Gathers one reason per rejected folder, each on its own indented line; it is logged only
    // when no folder gives a usable module.
    std::string errors;
    // What is loaded from here on is the windows' own: its code is handed back between breaks.
    residentpages::markBaseline();
    for (const std::string& folder : folders_) {
        const std::string path = folder + "/" + shellModuleFile;
        // Everything resolved now: a module that does not fit this program fails here, not
        // in the middle of a break.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror() reports the latest failure and clears it, so it is read once, straight
            // after dlopen().
            const char* why = ::dlerror();
            errors += "\n  " + (why != nullptr ? std::string(why) : path);
            continue;
        }
        auto make = reinterpret_cast<MakeShellWindows>(::dlsym(handle, makeShellWindowsName));
        auto linked =
            reinterpret_cast<ShellPrivateBuildId>(::dlsym(handle, shellPrivateBuildIdName));
        if (make == nullptr || linked == nullptr) {
            errors += "\n  " + path + ": no " +
                      (make == nullptr ? makeShellWindowsName : shellPrivateBuildIdName);
            continue;
        }
        // Linked with another build of the private library (installed while this one ran):
        // its code would meet data laid out differently. Left loaded, as its initialisers ran.
        if (const std::string ours = privateLibraryBuildId(); linked() != ours) {
            errors += "\n  " + path + " is from another build of Davezor (" +
                      std::string(linked()) + ", this one " + ours + "); restart Davezor to use it";
            continue;
        }
        // make() returns a bare pointer to a new object; windows_ takes ownership, and from here
        // loaded() answers with it.
        windows_.reset(make(context_));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        log_.write(LogLevel::debug, "windows",
                   "opened " + path + " in " + std::to_string(took.count()) + " ms");
        return windows_.get();
    }
    log_.write(LogLevel::error, "windows",
               std::string("cannot open the window module; no window will show:") + errors);
    return nullptr;
}

std::vector<std::string> ShellLoader::foldersFor(const std::string& programFolder,
                                                 const std::string& bindirToModule) {
    // Works on the text alone: the folder need not exist and symbolic links are not followed. For
    // example, "/usr/bin" with "../lib/davezor" gives "/usr/bin/../lib/davezor", tidied to
    // "/usr/lib/davezor".
    const auto tidy = [](const std::string& p) {
        return std::filesystem::path(p).lexically_normal().string();
    };
    // The installed place comes first, so it wins when both folders hold a usable module.
    return {tidy(programFolder + "/" + bindirToModule), programFolder};
}

}  // namespace davezor
