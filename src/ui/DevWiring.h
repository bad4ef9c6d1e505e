#pragma once

#include <memory>

namespace davezor {

class AppSettings;
class DefaultsStore;
class Scheduler;

// Stand-in wiring until the application controller exists: builds the statistics store and
// the break engine, puts the shell's windows on the engine's callbacks and starts the cycle.
// Destroying it stops the engine (a running break ends as aborted) and saves the statistics.
class DevShell;
struct DevShellDeleter {
    void operator()(DevShell* shell) const;
};
using DevShellHandle = std::unique_ptr<DevShell, DevShellDeleter>;

DevShellHandle startDevShell(AppSettings& settings, DefaultsStore& defaults, Scheduler& scheduler);

// What the stand-in wiring built, for the tray's stand-in wiring.
class BreakEngine;
class QuickRuntime;
class StatsStore;
BreakEngine& devEngine(DevShell& shell);
StatsStore& devStats(DevShell& shell);
QuickRuntime& devRuntime(DevShell& shell);

}  // namespace davezor
