/*
 * Passes the controller's usage events on to the analytics client, or drops them when sdk_ is
 * null. start and stop go straight to the client; the event methods hand their arguments unchanged
 * to the VuvazavOvivizara operation of the same name, where the event's name and metadata are
 * chosen. sdk_ is set only in the constructor, so a sink made without a client stays silent for
 * its whole life. The pointer is not owned: the client must outlive the sink.
 */
#include "analytics/ProductAnalyticsSink.h"

#include "analytics/VuvazavOvivizara.h"

namespace davezor {

// The product events go through AnalyticsSDK::shared(), which the program installs only
// together with this sink's client.

void ProductAnalyticsSink::start(bool reportLaunchEvents) {
    if (sdk_ != nullptr) sdk_->start(reportLaunchEvents);
}

// With a client this can block the calling thread for up to `timeout`, while the last upload runs;
// without one it returns at once.
void ProductAnalyticsSink::stop(Duration timeout) {
    if (sdk_ != nullptr) sdk_->stop(timeout);
}

void ProductAnalyticsSink::reportLaunchConfig(const AppConfig& config) {
    if (sdk_ != nullptr) VuvazavOvivizara::reportLaunchConfig(config);
}

void ProductAnalyticsSink::reportDailySnapshot(const StatsStore::Snapshot& stats) {
    if (sdk_ != nullptr) VuvazavOvivizara::reportDailySnapshot(stats);
}

void ProductAnalyticsSink::breakStarted(BreakKind kind, BreakTrigger trigger,
                                        double plannedSeconds) {
    if (sdk_ != nullptr) VuvazavOvivizara::breakStarted(kind, trigger, plannedSeconds);
}

void ProductAnalyticsSink::breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                                      double actualSeconds) {
    if (sdk_ != nullptr) VuvazavOvivizara::breakEnded(outcome, kind, plannedSeconds, actualSeconds);
}

void ProductAnalyticsSink::overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) {
    if (sdk_ != nullptr) VuvazavOvivizara::overtimeNudge(level, focusedMinutes);
}

void ProductAnalyticsSink::pauseToggled(bool paused) {
    if (sdk_ != nullptr) VuvazavOvivizara::pauseToggled(paused);
}

void ProductAnalyticsSink::autoPauseChanged(const std::optional<PauseReason>& reason) {
    if (sdk_ != nullptr) VuvazavOvivizara::autoPauseChanged(reason);
}

void ProductAnalyticsSink::advanceSkipUsed(std::int64_t leftToday) {
    if (sdk_ != nullptr) VuvazavOvivizara::advanceSkipUsed(leftToday);
}

void ProductAnalyticsSink::rhythmSwitched(const AppConfig& config) {
    if (sdk_ != nullptr) VuvazavOvivizara::rhythmSwitched(config);
}

void ProductAnalyticsSink::themeChanged(const std::string& themeID) {
    if (sdk_ != nullptr) VuvazavOvivizara::themeChanged(themeID);
}

// The order of the two matters: the values reported are those of `to`, and `from` only decides
// which settings count as changed.
void ProductAnalyticsSink::reportSettingsDiff(const AppConfig& from, const AppConfig& to) {
    if (sdk_ != nullptr) VuvazavOvivizara::reportSettingsDiff(from, to);
}

}  // namespace davezor
