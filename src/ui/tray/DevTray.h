#pragma once

#include <memory>

namespace davezor {

class AppSettings;
class BreakEngine;
class QuickRuntime;
class Scheduler;
class StatsStore;

// Stand-in wiring until the application controller exists: the tray item with its context
// menu and the panel, following the engine and the settings. Quit ends the program; the
// settings entries do nothing yet.
class DevTray;
struct DevTrayDeleter {
    void operator()(DevTray* tray) const;
};
using DevTrayHandle = std::unique_ptr<DevTray, DevTrayDeleter>;

DevTrayHandle startDevTray(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                           Scheduler& scheduler, QuickRuntime& runtime);

}  // namespace davezor
