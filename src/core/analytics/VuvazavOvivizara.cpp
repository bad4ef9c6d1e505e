/*
 * Turns usage notifications into named events with text metadata and puts them on the client's
 * queue. The report methods format their arguments through the static helpers and end in send(),
 * which stamps the event and tracks it. Configuration events are not written out by hand: the
 * member table behind forEachConfigMember supplies the key, the launch flag and the diff rank of a
 * setting, and a compile-time check keeps that table consistent. The only state kept between calls
 * is the day of the last snapshot, stored in the client's defaults, so it outlasts the sink.
 */
#include "analytics/VuvazavOvivizara.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "analytics/AnalyticsSDK.h"
#include "config/ConfigMembers.h"
#include "config/Options.h"

namespace davezor {

namespace {

template <class E>
std::string raw(E value) {
    return std::string(rawValue(value));
}

// The member types a configuration event can carry, and their text: booleans, integers and
// enumerations in their value forms, texts as they are, the pause list by its length.
template <class T>
inline constexpr bool isReported =
    std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string> ||
    std::is_enum_v<T> || std::is_same_v<T, std::vector<PauseApp>>;

// The branches are chosen at compile time because they do not all compile for one type. The last
// one returns the value itself, so it suits only std::string; callers test isReported first to
// keep other types out.
template <class T>
std::string reported(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return VuvazavOvivizara::boolean(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return VuvazavOvivizara::integer(value);
    } else if constexpr (std::is_enum_v<T>) {
        return raw(value);
    } else if constexpr (std::is_same_v<T, std::vector<PauseApp>>) {
        return std::to_string(value.size());
    } else {
        return value;
    }
}

// Enumerations compare by case (the same as by raw value); the pause list by its length,
// so swapping one application for another is no change.
template <class T>
bool reportedChange(const T& from, const T& to) {
    // The length is also what reported() sends, so a list that went from two applications to two
    // others would otherwise produce an event with the same value as before.
    if constexpr (std::is_same_v<T, std::vector<PauseApp>>) {
        return from.size() != to.size();
    } else {
        return from != to;
    }
}

// Every member with a key has a text form, and each place in the compared list is taken
// once by a member with a key.
static_assert([] {
    std::array<int, configMemberCount> taken{};
    bool ok = true;
    forEachConfigMember([&](const auto& m) {
        using T = typename std::decay_t<decltype(m)>::Type;
        if (m.report.key != nullptr && !isReported<T>) ok = false;
        // A negative rank leaves the member out of the comparison, so the checks below do not
        // apply to it.
        if (m.report.diffRank < 0) return;
        // The bound is tested before the rank is used as an index. The post-increment catches
        // duplicates: the first member with rank 3 finds 0 and leaves 1, a second one finds 1 and
        // fails the build.
        if (m.report.key == nullptr || m.report.diffRank >= static_cast<int>(taken.size()) ||
            taken[static_cast<std::size_t>(m.report.diffRank)]++ != 0) {
            ok = false;
        }
    });
    return ok;
}());

}  // namespace

// The client drops events while it is not running, so an event sent before start() or after stop()
// is lost, not held back.
void VuvazavOvivizara::send(std::string name, std::string category,
                            std::optional<AnalyticsEvent::Metadata> metadata,
                            std::optional<double> duration) {
    sdk_.track(sdk_.makeEvent(std::move(name), std::move(category), std::move(metadata), duration));
}

void VuvazavOvivizara::start(bool reportLaunchEvents) {
    sdk_.start(reportLaunchEvents);
}

void VuvazavOvivizara::stop(Duration timeout) {
    sdk_.stop(timeout);
}

std::string VuvazavOvivizara::rounded(double value) {
    // This must come first: NaN fails both range tests below and would reach the integer cast,
    // which is undefined for it. Infinities also give "0" here and do not saturate.
    if (!std::isfinite(value)) return "0";
    const double r = std::round(value);
    // Past the range of a 64-bit integer: saturate rather than overflow.
    if (r >= 9.2e18) return std::to_string(INT64_MAX);
    // The limits sit slightly inside the 64-bit range, about 9.223e18, so the cast below cannot
    // overflow. In between, 2.5 gives "3", -2.5 gives "-3" and -0.4 gives "0".
    if (r <= -9.2e18) return std::to_string(INT64_MIN);
    return std::to_string(static_cast<std::int64_t>(r));
}

// Only the kind is looked at, which is what keeps an application's name out of the event.
std::string_view VuvazavOvivizara::pauseReasonValue(const std::optional<PauseReason>& reason) {
    return reason ? pauseKindInfo(reason->kind).analyticsName : "none";
}

AnalyticsEvent::Metadata VuvazavOvivizara::appConfigMetadata(const AppConfig& c) {
    AnalyticsEvent::Metadata out;
    forEachConfigMember([&](const auto& m) {
        using T = typename std::decay_t<decltype(m)>::Type;
        // Skips at compile time the member types that reported() cannot turn into text. A member
        // flagged for the launch event must have a key, since the key becomes a string here.
        if constexpr (isReported<T>) {
            if (m.report.inLaunchConfig) out.emplace(m.report.key, reported(c.*m.field));
        }
    });
    return out;
}

// Seconds are rounded to whole numbers, and the session lengths are sent only as their count,
// longest and median, not as a list.
AnalyticsEvent::Metadata VuvazavOvivizara::dailySnapshotMetadata(const StatsStore::DayRecord& d) {
    return {
        {"day", d.dayKey},
        {"focus_seconds", rounded(d.focusSeconds)},
        {"break_seconds", rounded(d.breakSeconds)},
        {"breaks_completed", integer(d.breaksCompleted)},
        {"breaks_skipped", integer(d.breaksSkipped)},
        {"breaks_postponed", integer(d.breaksPostponed)},
        {"advance_skips", integer(d.advanceSkips)},
        {"sessions", std::to_string(d.sessionLengths.size())},
        {"longest_session_seconds", rounded(d.longestSession())},
        {"median_session_seconds", rounded(d.medianSession())},
        {"score", integer(d.score)},
    };
}

AnalyticsEvent::Metadata VuvazavOvivizara::rhythmMetadata(const AppConfig& c) {
    return {
        {"rhythm_id", c.activeRhythmID},
        {"focus_seconds", integer(c.focusSeconds)},
        {"break_seconds", integer(c.breakSeconds)},
        {"long_break_enabled", boolean(c.longBreakEnabled)},
    };
}

std::vector<std::pair<std::string, std::string>> VuvazavOvivizara::settingsDiff(
    const AppConfig& a, const AppConfig& b) {
    // Changes are gathered with their rank because the member table may list them in another
    // order: changes met with ranks 4 and 1 come out as 1, then 4. The value is the new one, from
    // b, so a pause list growing from two to three entries reports "3".
    std::vector<std::pair<int, std::pair<std::string, std::string>>> ranked;
    forEachConfigMember([&](const auto& m) {
        using T = typename std::decay_t<decltype(m)>::Type;
        if constexpr (isReported<T>) {
            if (m.report.diffRank >= 0 && reportedChange(a.*m.field, b.*m.field)) {
                ranked.push_back({m.report.diffRank, {m.report.key, reported(b.*m.field)}});
            }
        }
    });
    // Ranks are unique, as the compile-time check ensures, so an unstable sort still gives one
    // fixed order.
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(ranked.size());
    for (auto& [rank, change] : ranked) out.push_back(std::move(change));
    return out;
}

void VuvazavOvivizara::reportLaunchConfig(const AppConfig& config) {
    send("app_config", "user_action", appConfigMetadata(config));
}

void VuvazavOvivizara::reportDailySnapshot(const StatsStore::Snapshot& stats) {
    if (stats.history.empty()) return;
    const StatsStore::DayRecord& day = stats.history.back();
    // The day key is what marks a day as reported, so a record without one is not sent.
    if (day.dayKey.empty()) return;
    DefaultsStore& defaults = sdk_.defaults();
    // The first report of a day stands: if its figures change later, a further call with the same
    // day key sends nothing.
    if (defaults.data(lastSnapshotDayKey) == day.dayKey) return;
    // The mark is stored before the event is handed over and does not depend on its delivery,
    // which makes this at most once per day, not at least once.
    defaults.setData(lastSnapshotDayKey, day.dayKey);
    send("daily_snapshot", "performance", dailySnapshotMetadata(day));
}

void VuvazavOvivizara::breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds) {
    // Kind and trigger go out by case name here, whereas enumerations in the configuration events
    // go out by raw value.
    send("break_started", "user_action",
         AnalyticsEvent::Metadata{{"kind", std::string(caseName(kind))},
                                  {"trigger", std::string(caseName(trigger))},
                                  {"planned_seconds", rounded(plannedSeconds)}});
}

void VuvazavOvivizara::breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                                  double actualSeconds) {
    // The measured length is sent twice: as rounded text in the metadata and unrounded as the
    // event's duration. For 299.6 these are "300" and 299.6; for a non-finite length the text is
    // "0" and the duration is left out.
    send("break_ended", "user_action",
         AnalyticsEvent::Metadata{{"outcome", std::string(caseName(outcome))},
                                  {"kind", std::string(caseName(kind))},
                                  {"planned_seconds", rounded(plannedSeconds)},
                                  {"actual_seconds", rounded(actualSeconds)}},
         std::isfinite(actualSeconds) ? std::optional<double>(actualSeconds) : std::nullopt);
}

void VuvazavOvivizara::headsUpAction(const std::string& action,
                                     std::optional<std::int64_t> minutes) {
    AnalyticsEvent::Metadata metadata{{"action", action}};
    // Tests for presence, not for a nonzero value: zero minutes are still sent as "0", and without
    // minutes the key is absent.
    if (minutes) metadata.emplace("minutes", integer(*minutes));
    send("heads_up_action", "user_action", std::move(metadata));
}

void VuvazavOvivizara::advanceSkipUsed(std::int64_t leftToday) {
    send("advance_skip_used", "user_action",
         AnalyticsEvent::Metadata{{"left_today", integer(leftToday)}});
}

void VuvazavOvivizara::overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) {
    send("overtime_nudge", "user_action",
         AnalyticsEvent::Metadata{{"level", integer(level)},
                                  {"focused_minutes", integer(focusedMinutes)}});
}

void VuvazavOvivizara::pauseToggled(bool paused) {
    // `paused` is the state after the toggle, so true is reported as "pause".
    send("pause_toggled", "user_action",
         AnalyticsEvent::Metadata{{"action", paused ? "pause" : "resume"}});
}

void VuvazavOvivizara::autoPauseChanged(const std::optional<PauseReason>& reason) {
    send("auto_pause_changed", "user_action",
         AnalyticsEvent::Metadata{{"reason", std::string(pauseReasonValue(reason))}});
}

void VuvazavOvivizara::rhythmSwitched(const AppConfig& config) {
    // The event describes only the configuration passed in and says nothing of the previous
    // rhythm.
    send("rhythm_switched", "user_action", rhythmMetadata(config));
}

void VuvazavOvivizara::themeChanged(const std::string& themeID) {
    send("theme_changed", "user_action", AnalyticsEvent::Metadata{{"theme_id", themeID}});
}

void VuvazavOvivizara::reportSettingsDiff(const AppConfig& from, const AppConfig& to) {
    // Two changed settings give two separate events, in rank order; equal configurations give
    // none. The pairs belong to the temporary list, so their strings can be moved out.
    for (auto& [key, value] : settingsDiff(from, to)) {
        send("settings_changed", "user_action",
             AnalyticsEvent::Metadata{{"key", std::move(key)}, {"value", std::move(value)}});
    }
}

}  // namespace davezor
