#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/DefaultsStore.h"
#include "runtime/Clock.h"
#include "runtime/Published.h"
#include "runtime/Signal.h"

namespace davezor {

// Today's statistics, all-time totals and up to 30 archived days. Recording operations
// change a private working copy (`live`) in place; observers read `snapshot`, which is
// refreshed by `publish` only when it would change. Saving of the running time amounts is
// throttled to once per 10 s; a completed, skipped or postponed break and a change of day
// are saved at once.
class StatsStore {
public:
    struct DayRecord {
        std::string dayKey;  // local "yyyy-MM-dd"; empty in a never-used record
        double focusSeconds = 0;
        double breakSeconds = 0;
        std::int64_t breaksCompleted = 0;
        std::int64_t breaksSkipped = 0;
        std::int64_t breaksPostponed = 0;
        std::int64_t advanceSkips = 0;
        std::vector<double> sessionLengths;  // focus sessions that ended in a break, in order
        std::int64_t score = 0;              // 0...100

        double medianSession() const;
        double longestSession() const;  // 0 without sessions

        bool operator==(const DayRecord&) const = default;
    };

    struct Snapshot {
        DayRecord today;
        double totalFocusSeconds = 0;
        double totalBreakSeconds = 0;
        std::int64_t totalBreaksCompleted = 0;
        std::vector<DayRecord> history;               // oldest first, at most 30
        std::map<std::string, double> appUsage;       // identifier -> today's focus seconds
        std::map<std::string, std::string> appNames;  // identifier -> display name

        bool operator==(const Snapshot&) const = default;
    };

    struct AppUsage {
        std::string bundleID;
        std::string name;
        double seconds = 0;

        bool operator==(const AppUsage&) const = default;
    };

    static constexpr const char* storageKey = "com.davezor.stats.v1";
    static constexpr std::size_t maxHistoryDays = 30;
    static constexpr Duration saveInterval = 10;
    // The throttled saves of the running time are made durable (synced to the disk) at
    // least this often; the others only need to survive the program, not a power cut.
    // Finished, skipped and postponed breaks, a new day and quitting are synced at once.
    static constexpr Duration syncInterval = 300;

    // Loads the stored statistics (strictly: all or nothing) and starts today.
    StatsStore(const Clock& clock, DefaultsStore& defaults);
    StatsStore(const StatsStore&) = delete;
    StatsStore& operator=(const StatsStore&) = delete;

    Signal<> objectWillChange;
    Published<Snapshot> snapshot{objectWillChange, Snapshot{}};

    // The focus length the score is measured against (the configured focus length).
    double targetFocusSeconds() const { return targetFocusSeconds_; }
    void setTargetFocusSeconds(double seconds) {
        targetFocusSeconds_ = seconds;
        shapeChanged_ = true;
    }

    // The working copy; read it where a change must count at once (advance skips).
    const Snapshot& live() const { return live_; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    TimePoint lastSave() const { return lastSave_; }

    // Writes `live` under the storage key, durably unless `durable` is false. Writes
    // nothing when it cannot be encoded.
    void persist(bool durable = true);

    // Recording: each starts a new day first when the local day has changed.
    void addFocusSeconds(double seconds);
    void addBreakSeconds(double seconds);
    void recordCompletedBreak();  // publishes
    void recordSkippedBreak();
    void recordPostponedBreak();
    void recordAdvanceSkip();  // publishes
    void recordSessionLength(double seconds);
    void addAppUsage(const std::string& bundleID, const std::string& name, double seconds);
    // Time away since `awayStart` taken as a completed break: the focus session before it
    // (`sessionSeconds`, kept when over 1 s), the away time as break time, and the
    // `reclaimedFocus` seconds that were counted as focus while the user was already gone
    // taken back out of focus. Across midnight, the evening's part (and the session) goes
    // to the day the user left on, when that day has a record. Publishes.
    void recordNaturalBreak(TimePoint awayStart, double sessionSeconds, double reclaimedFocus);

    // Refreshes `snapshot` from `live` (whole seconds) when dirty or forced, and saves
    // when dirty and the last save is more than 10 s ago. A caller that publishes again at
    // most `nextWithin` seconds from now says so: the save then comes on the last call that
    // keeps the time since the last save within 10 s, so that a kill never costs more.
    void publish(bool force, Duration nextWithin = 0);

    // The last n - 1 archived days, oldest first, then today (from the published copy).
    std::vector<DayRecord> recentDays(int n) const;
    // Today's break share of focus plus break time; 0 without either.
    double restRatio() const;
    // Today's per-application focus time, largest first.
    std::vector<AppUsage> topApps() const;

    void resetToday();
    void resetAll();

    // The day's score 0...100 against a target focus length.
    static std::int64_t computeScore(const DayRecord& day, double target);
    static std::string scoreLabel(std::int64_t score);
    // A day with nothing in it yet (no focus time, no break of any kind): its score of 100
    // would praise what has not happened, so it is shown as not counted yet.
    static bool countsNothing(const DayRecord& day);
    // The two parts of the score as plain integers, for the breakdown line.
    static std::string disciplineText(const DayRecord& day, double target);
    static std::string adherenceText(const DayRecord& day);
    // Whether the seven-day trend has anything to show.
    static bool hasDataToChart(const Snapshot& snapshot);

    // The stored form. `decode` is strict: any missing or mistyped member rejects it all.
    static std::optional<std::string> encode(const Snapshot& snapshot);
    static std::optional<Snapshot> decode(const std::string& bytes);

private:
    void publishSnapshot();
    void savePublished(Duration nextWithin);
    void countedEventChanged();
    void rolloverIfNeeded();
    void trimHistory();
    bool keepDamaged();
    void saveNow();

    const Clock& clock_;
    DefaultsStore& defaults_;
    double targetFocusSeconds_ = 1200;
    Snapshot live_;
    bool dirty_ = false;
    // Something besides the time amounts changed since the last publish.
    bool shapeChanged_ = true;
    std::int64_t lastDayNumber_ = INT64_MIN;
    TimePoint lastSave_;
    TimePoint lastSync_;
    bool syncWanted_ = false;  // the next throttled save is of a counted event
    bool loaded_ = false;
    std::optional<std::string> damaged_;  // the undecodable stored value, until kept aside
};

}  // namespace davezor
