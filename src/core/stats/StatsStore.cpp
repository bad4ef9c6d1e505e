/*
 * Keeps the day's focus and break statistics, scores them, and stores them as JSON. Recording
 * methods first roll over to a new day if needed, then change live_ and set flags: dirty_ means
 * there is something to save, shapeChanged_ that more than the time amounts moved. publish() turns
 * live_ into the rounded, scored snapshot that readers such as recentDays() and topApps() use,
 * then lets savePublished() decide whether a write is due. At construction the stored value is
 * decoded all or nothing, and an unreadable one is held until a copy has been kept, since
 * persist() refuses to write before that.
 */
#include "stats/StatsStore.h"
#include "text/DayKey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/StoredJson.h"
#include "runtime/Calendar.h"
#include "stats/StatsText.h"

namespace davezor {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Stored counters can be anything up to the 64-bit limit; never step past it.
void increment(std::int64_t& counter) {
    if (counter < std::numeric_limits<std::int64_t>::max()) ++counter;
}

// Clamps with NaN going to the lower bound.
double clampTo(double v, double lo, double hi) {
    if (!(v > lo)) return lo;
    if (v > hi) return hi;
    return v;
}

// Keeps the divisor in the score at 60 or more; a zero, negative or NaN target also ends up as 60.
double effectiveTarget(double target) {
    return target > 60 ? target : 60;
}

// Steps 1 to 5 of the score: the median and longest-session penalties.
double disciplineBeforeCap(const StatsStore::DayRecord& day, double t) {
    const double a = day.medianSession() / t - 1.05;
    const double b = day.longestSession() / t - 1.05;
    double f = a >= 0 ? 60 - 40 * a : 60;
    if (b >= 0) f -= 20 * b;
    return f;
}

// One skipped break and two advance skips give 40 - 6 - 8 = 26; enough skips bottom out at 0.
double adherence(const StatsStore::DayRecord& day) {
    const double g =
        40 - 6 * static_cast<double>(day.breaksSkipped) - 4 * static_cast<double>(day.advanceSkips);
    return clampTo(g, 0, 40);
}

std::string roundedText(double v) {
    return std::to_string(static_cast<long long>(std::round(v)));
}

// --- strict reading: every member present with the right type ---

const Json* member(const Json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

std::optional<double> readNumber(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// The library reports unsigned values as integers too, so the two kinds are split here. An
// unsigned value above the signed maximum is refused, as the cast would not preserve it, and a
// number written with a fraction, even 3.0, is not accepted as a count.
std::optional<std::int64_t> readInteger(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

bool read(const Json& obj, const char* name, double& out) {
    const Json* m = member(obj, name);
    if (!m) return false;
    auto v = readNumber(*m);
    if (!v) return false;
    out = *v;
    return true;
}

bool read(const Json& obj, const char* name, std::int64_t& out) {
    const Json* m = member(obj, name);
    if (!m) return false;
    auto v = readInteger(*m);
    if (!v) return false;
    out = *v;
    return true;
}

bool read(const Json& obj, const char* name, std::string& out) {
    const Json* m = member(obj, name);
    if (!m || !m->is_string()) return false;
    out = m->get<std::string>();
    return true;
}

// A bad element stops the read with out partly filled, so a caller must discard the record on
// false.
bool read(const Json& obj, const char* name, std::vector<double>& out) {
    const Json* m = member(obj, name);
    if (!m || !m->is_array()) return false;
    out.clear();
    out.reserve(m->size());
    for (const auto& e : *m) {
        auto v = readNumber(e);
        if (!v) return false;
        out.push_back(*v);
    }
    return true;
}

// Stops at the first member that fails. Unknown members are ignored, but adding a required one
// here makes every record stored without it undecodable.
bool readDay(const Json& obj, StatsStore::DayRecord& day) {
    if (!obj.is_object()) return false;
    return read(obj, "dayKey", day.dayKey) && read(obj, "focusSeconds", day.focusSeconds) &&
           read(obj, "breakSeconds", day.breakSeconds) &&
           read(obj, "breaksCompleted", day.breaksCompleted) &&
           read(obj, "breaksSkipped", day.breaksSkipped) &&
           read(obj, "breaksPostponed", day.breaksPostponed) &&
           read(obj, "advanceSkips", day.advanceSkips) &&
           read(obj, "sessionLengths", day.sessionLengths) && read(obj, "score", day.score);
}

// Fills s as it goes and may leave it half read on false; decode() then drops the whole snapshot.
bool readSnapshot(const Json& root, StatsStore::Snapshot& s) {
    if (!root.is_object()) return false;
    const Json* today = member(root, "today");
    if (!today || !readDay(*today, s.today)) return false;
    if (!read(root, "totalFocusSeconds", s.totalFocusSeconds) ||
        !read(root, "totalBreakSeconds", s.totalBreakSeconds) ||
        !read(root, "totalBreaksCompleted", s.totalBreaksCompleted)) {
        return false;
    }
    const Json* history = member(root, "history");
    if (!history || !history->is_array()) return false;
    s.history.reserve(history->size());
    for (const auto& e : *history) {
        StatsStore::DayRecord day;
        if (!readDay(e, day)) return false;
        s.history.push_back(std::move(day));
    }
    const Json* usage = member(root, "appUsage");
    if (!usage || !usage->is_object()) return false;
    for (const auto& [id, value] : usage->items()) {
        auto v = readNumber(value);
        if (!v) return false;
        s.appUsage[id] = *v;
    }
    const Json* names = member(root, "appNames");
    if (!names || !names->is_object()) return false;
    for (const auto& [id, value] : names->items()) {
        if (!value.is_string()) return false;
        s.appNames[id] = value.get<std::string>();
    }
    return true;
}

// --- writing ---

bool allFinite(const StatsStore::DayRecord& d) {
    return std::isfinite(d.focusSeconds) && std::isfinite(d.breakSeconds) &&
           std::all_of(d.sessionLengths.begin(), d.sessionLengths.end(),
                       [](double v) { return std::isfinite(v); });
}

// The JSON library would write NaN or infinity as null, which readNumber() rejects, so a single
// such value would make the whole record unreadable at the next start.
bool allFinite(const StatsStore::Snapshot& s) {
    return allFinite(s.today) && std::isfinite(s.totalFocusSeconds) &&
           std::isfinite(s.totalBreakSeconds) &&
           std::all_of(s.history.begin(), s.history.end(),
                       [](const auto& d) { return allFinite(d); }) &&
           std::all_of(s.appUsage.begin(), s.appUsage.end(),
                       [](const auto& e) { return std::isfinite(e.second); });
}

// The names must match those in readDay(), which requires each of them.
OrderedJson dayJson(const StatsStore::DayRecord& d) {
    OrderedJson j = OrderedJson::object();
    j["dayKey"] = d.dayKey;
    j["focusSeconds"] = d.focusSeconds;
    j["breakSeconds"] = d.breakSeconds;
    j["breaksCompleted"] = d.breaksCompleted;
    j["breaksSkipped"] = d.breaksSkipped;
    j["breaksPostponed"] = d.breaksPostponed;
    j["advanceSkips"] = d.advanceSkips;
    j["sessionLengths"] = d.sessionLengths;
    j["score"] = d.score;
    return j;
}

}  // namespace

// --- records and score ---

double StatsStore::DayRecord::medianSession() const {
    if (sessionLengths.empty()) return 0;
    // Sorts a copy, because sessionLengths keeps the order in which sessions ended. For 600, 1200,
    // 1800 and 3000 the middle pair gives 1500.
    std::vector<double> sorted = sessionLengths;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (n % 2 == 1) return sorted[n / 2];
    return std::midpoint(sorted[n / 2 - 1], sorted[n / 2]);
}

double StatsStore::DayRecord::longestSession() const {
    if (sessionLengths.empty()) return 0;
    return *std::max_element(sessionLengths.begin(), sessionLengths.end());
}

// Adds a discipline part of 0 to 60 and an adherence part of 0 to 40, so the result stays within 0
// to 100. A discipline of 43 and an adherence of 26 give 69. Without sessions the median and
// longest are 0 and cost nothing, which is why long focus without a break needs its own cap: at t
// = 1200, more than 1800 seconds of focus limits the first part to 20.
std::int64_t StatsStore::computeScore(const DayRecord& day, double target) {
    const double t = effectiveTarget(target);
    double f = disciplineBeforeCap(day, t);
    // Plenty of focus time but never a break after it.
    if (day.sessionLengths.empty() && day.focusSeconds > 1.5 * t) f = std::min(f, 20.0);
    f = clampTo(f, 0, 60);
    return static_cast<std::int64_t>(std::round(f + adherence(day)));
}

bool StatsStore::countsNothing(const DayRecord& day) {
    // Written as a negated comparison so that a NaN focus time also counts as nothing.
    return !(day.focusSeconds >= 1) && day.breaksCompleted == 0 && day.breaksSkipped == 0 &&
           day.breaksPostponed == 0 && day.sessionLengths.empty();
}

std::string StatsStore::scoreLabel(std::int64_t score) {
    if (score >= 90) return stats::tr("非常健康");
    if (score >= 75) return stats::tr("不错");
    if (score >= 60) return stats::tr("一般");
    if (score >= 40) return stats::tr("需要留意");
    return stats::tr("该歇一歇了");
}

std::string StatsStore::disciplineText(const DayRecord& day, double target) {
    return roundedText(clampTo(disciplineBeforeCap(day, effectiveTarget(target)), 0, 60));
}

std::string StatsStore::adherenceText(const DayRecord& day) {
    return roundedText(adherence(day));
}

bool StatsStore::hasDataToChart(const Snapshot& s) {
    return !s.history.empty() || s.today.focusSeconds != 0;
}

// --- stored form ---

std::optional<std::string> StatsStore::encode(const Snapshot& s) {
    if (!allFinite(s)) return std::nullopt;  // JSON has no place for them
    OrderedJson j = OrderedJson::object();
    j["today"] = dayJson(s.today);
    j["totalFocusSeconds"] = s.totalFocusSeconds;
    j["totalBreakSeconds"] = s.totalBreakSeconds;
    j["totalBreaksCompleted"] = s.totalBreaksCompleted;
    OrderedJson history = OrderedJson::array();
    for (const auto& d : s.history) history.push_back(dayJson(d));
    j["history"] = std::move(history);
    OrderedJson usage = OrderedJson::object();
    for (const auto& [id, secs] : s.appUsage) usage[id] = secs;
    j["appUsage"] = std::move(usage);
    OrderedJson names = OrderedJson::object();
    for (const auto& [id, name] : s.appNames) names[id] = name;
    j["appNames"] = std::move(names);
    try {
        // A name that is not valid UTF-8 must not stop the whole day from being saved.
        return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Wrong structure, wrong types and exceptions all end as nullopt, so the constructor has a single
// failure case to handle.
std::optional<StatsStore::Snapshot> StatsStore::decode(const std::string& bytes) {
    try {
        const Json root = parseStoredRecord(bytes);
        if (root.is_discarded()) return std::nullopt;
        Snapshot s;
        if (!readSnapshot(root, s)) return std::nullopt;
        return s;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- the store ---

StatsStore::StatsStore(const Clock& clock, DefaultsStore& defaults)
    : clock_(clock),
      defaults_(defaults),
      lastSave_(-std::numeric_limits<double>::infinity()),
      lastSync_(clock.now()) {
    // Unreadable counts as nothing here; the store itself refuses to write over it.
    if (auto bytes = defaults_.data(storageKey)) {
        if (auto decoded = decode(*bytes)) {
            live_ = std::move(*decoded);
            // The stored list is not length-checked by decode(), so the limit is applied here.
            trimHistory();
        } else if (!bytes->empty()) {
            damaged_ = std::move(*bytes);
            keepDamaged();
        }
    }
    // Archives a stored day that is over. loaded_ is still false at this point, which keeps the
    // rollover from writing during construction.
    rolloverIfNeeded();
    // The stored score is replaced, since recording does not keep the one in live_ up to date.
    live_.today.score = computeScore(live_.today, targetFocusSeconds_);
    snapshot = live_;
    loaded_ = true;
}

// The damaged value is about to be replaced by an empty one at the next save; keep a copy
// beside it first so a damaged file never silently costs the user their history.
bool StatsStore::keepDamaged() {
    // True means persist() may overwrite the stored value. Once a copy has been made damaged_ is
    // emptied, so later saves pass straight through; after a failure the next save tries again.
    if (!damaged_) return true;
    if (!keepDamagedCopy(defaults_, storageKey, *damaged_,
                         calendar::compactStamp(clock_, clock_.now()))) {
        return false;
    }
    damaged_.reset();
    return true;
}

void StatsStore::trimHistory() {
    if (live_.history.size() > maxHistoryDays) {
        // The oldest days are at the front: with 32 entries the first two go.
        const auto excess = static_cast<std::ptrdiff_t>(live_.history.size() - maxHistoryDays);
        live_.history.erase(live_.history.begin(), live_.history.begin() + excess);
    }
}

void StatsStore::persist(bool durable) {
    // Without a copy of the damaged value, replacing it would lose it: try again next time.
    if (!keepDamaged()) return;
    auto bytes = encode(live_);
    if (!bytes) return;
    if (durable) {
        // Only durable writes move lastSync_, so syncInterval is measured from the last durable
        // one, however many relaxed writes came between.
        lastSync_ = clock_.now();
        defaults_.setData(storageKey, *bytes);
    } else {
        defaults_.setDataRelaxed(storageKey, *bytes);
    }
}

// Bypasses the throttle but restarts it through lastSave_. The write is durable, so a pending sync
// request is satisfied as well.
void StatsStore::saveNow() {
    lastSave_ = clock_.now();
    dirty_ = false;
    syncWanted_ = false;
    persist();
}

void StatsStore::rolloverIfNeeded() {
    // Runs on every recording: compare the local day number and format the key only when
    // it moves.
    const TimePoint now = clock_.now();
    // Adding the offset before dividing makes the number change at local midnight. With an offset
    // of 28800, time 57600 gives 86400 / 86400 = 1, the start of local day 1. floor also keeps
    // times before the epoch on the right day.
    const auto day = static_cast<std::int64_t>(
        std::floor((std::floor(now) + static_cast<double>(clock_.utcOffset(now))) / 86400.0));
    if (day == lastDayNumber_ && !live_.today.dayKey.empty()) return;
    std::string key = DayKey::of(clock_, now);
    lastDayNumber_ = day;
    // Reached on the first call after loading a record from today: the day number was not known
    // yet, but the day is the same and its data must stay.
    if (live_.today.dayKey == key) return;
    const bool hadDay = !live_.today.dayKey.empty();
    // A day without focus time is dropped rather than archived, even if it has breaks; its share
    // of the all-time totals remains.
    if (hadDay && live_.today.focusSeconds > 0) {
        DayRecord archived = live_.today;
        // Scored here because the recording methods leave today.score alone, and the archived
        // value is what history shows from now on.
        archived.score = computeScore(archived, targetFocusSeconds_);
        live_.history.push_back(std::move(archived));
        trimHistory();
    }
    live_.today = DayRecord{};
    live_.today.dayKey = std::move(key);
    // Application usage covers one day only and is not carried into history.
    live_.appUsage.clear();
    live_.appNames.clear();
    dirty_ = true;
    shapeChanged_ = true;
    snapshot = live_;
    // The finished day is saved at once; at load it is still on disk as it was.
    if (hadDay && loaded_) saveNow();
}

// Non-finite amounts are ignored: one would poison the totals and make every later save
// fail to encode.
void StatsStore::addFocusSeconds(double seconds) {
    if (!std::isfinite(seconds)) return;
    rolloverIfNeeded();
    live_.today.focusSeconds += seconds;
    live_.totalFocusSeconds += seconds;
    // shapeChanged_ stays unset: publish() detects moved time amounts by itself and can skip the
    // copy while the rounded seconds are the same.
    dirty_ = true;
}

void StatsStore::addBreakSeconds(double seconds) {
    if (!std::isfinite(seconds)) return;
    rolloverIfNeeded();
    live_.today.breakSeconds += seconds;
    live_.totalBreakSeconds += seconds;
    dirty_ = true;
}

void StatsStore::recordCompletedBreak() {
    rolloverIfNeeded();
    increment(live_.today.breaksCompleted);
    increment(live_.totalBreaksCompleted);
    countedEventChanged();
}

// Saves without publishing. As saveNow() clears dirty_, the snapshot shows the skip at the next
// publish that is forced or follows another change.
void StatsStore::recordSkippedBreak() {
    rolloverIfNeeded();
    increment(live_.today.breaksSkipped);
    dirty_ = true;
    shapeChanged_ = true;
    saveNow();
}

void StatsStore::recordPostponedBreak() {
    rolloverIfNeeded();
    increment(live_.today.breaksPostponed);
    dirty_ = true;
    shapeChanged_ = true;
    saveNow();
}

void StatsStore::recordAdvanceSkip() {
    rolloverIfNeeded();
    increment(live_.today.advanceSkips);
    countedEventChanged();
}

void StatsStore::recordSessionLength(double seconds) {
    if (!std::isfinite(seconds)) return;
    rolloverIfNeeded();
    live_.today.sessionLengths.push_back(seconds);
    dirty_ = true;
    // publish() compares only the time amounts, so a new list entry has to be announced through
    // this flag.
    shapeChanged_ = true;
}

void StatsStore::addAppUsage(const std::string& bundleID, const std::string& name, double seconds) {
    // The negated comparison turns away NaN along with zero and negative amounts; infinity needs
    // the second test.
    if (!(seconds > 0) || !std::isfinite(seconds) || bundleID.empty()) return;
    rolloverIfNeeded();
    live_.appUsage[bundleID] += seconds;
    live_.appNames.try_emplace(bundleID, name);  // the first name seen on a day stays
    dirty_ = true;
    shapeChanged_ = true;
}

// Works in a fixed order: find the day the user left on, take back focus, add the session, split
// the away time at midnight, rescore the archived day, then count one break for today. Leaving at
// 22:00 and returning at 07:00 gives 7200 seconds to the old day and 25200 to today.
void StatsStore::recordNaturalBreak(TimePoint awayStart, double sessionSeconds,
                                    double reclaimedFocus) {
    const TimePoint now = clock_.now();
    // An unusable or future start becomes a break of zero length, which is still counted.
    if (!std::isfinite(awayStart) || awayStart > now) awayStart = now;
    // Must come before left is set: it can move today into history, and adding to history may
    // invalidate pointers into it.
    rolloverIfNeeded();
    // The day the user left on: today, or the day archived last when midnight came between.
    const std::string leftKey = DayKey::of(clock_, awayStart);
    // Ends as nullptr when the day left on is neither today nor the last archived one, for
    // instance because it had no focus time and was not archived.
    DayRecord* left = &live_.today;
    if (live_.today.dayKey != leftKey) {
        left = !live_.history.empty() && live_.history.back().dayKey == leftKey
                   ? &live_.history.back()
                   : nullptr;
    }
    // Focus counted while the user was gone: the latest of it is today's.
    double reclaim = std::isfinite(reclaimedFocus) ? std::max(0.0, reclaimedFocus) : 0.0;
    // Reclaiming 300 with 120 of focus today empties today and takes the other 180 from the day
    // left on. When both pointers are the same day, the second pass finds no focus left and takes
    // nothing.
    for (DayRecord* day : {&live_.today, left}) {
        if (day == nullptr || reclaim <= 0) continue;
        const double taken = std::min(reclaim, std::max(0.0, day->focusSeconds));
        day->focusSeconds -= taken;
        live_.totalFocusSeconds = std::max(0.0, live_.totalFocusSeconds - taken);
        reclaim -= taken;
    }
    if (std::isfinite(sessionSeconds) && sessionSeconds > 1) {
        (left != nullptr ? left : &live_.today)->sessionLengths.push_back(sessionSeconds);
    }
    // Gives local midnight as a time point: with an offset of 28800, t = 100000 falls in day 1,
    // which starts at 86400 - 28800 = 57600.
    const auto dayStart = [this](TimePoint t) {
        const auto offset = static_cast<double>(clock_.utcOffset(t));
        return std::floor((std::floor(t) + offset) / 86400.0) * 86400.0 - offset;
    };
    const TimePoint todayStart = dayStart(now);
    TimePoint countedFrom = awayStart;
    if (awayStart < todayStart) {
        // Across midnight: the evening belongs to the day the user left on.
        countedFrom = todayStart;
        if (left != nullptr && left != &live_.today) {
            // Ends the evening at the first midnight after leaving. If whole days passed in
            // between, they are credited to neither day.
            const TimePoint leftDayEnd = std::min(todayStart, dayStart(awayStart) + 86400.0);
            const double before = std::max(0.0, leftDayEnd - awayStart);
            left->breakSeconds += before;
            live_.totalBreakSeconds += before;
        }
    }
    if (left != nullptr && left != &live_.today) {
        // This day was scored when it was archived; its focus, break time or sessions may have
        // changed just now.
        left->score = computeScore(*left, targetFocusSeconds_);
    }
    const double away = std::max(0.0, now - countedFrom);
    live_.today.breakSeconds += away;
    live_.totalBreakSeconds += away;
    increment(live_.today.breaksCompleted);
    increment(live_.totalBreaksCompleted);
    countedEventChanged();
}

// A counted event (a break, an advance skip) is shown and written to disk at once.
void StatsStore::countedEventChanged() {
    dirty_ = true;
    shapeChanged_ = true;
    // Makes the save durable even if it is savePublished() that carries it out.
    syncWanted_ = true;
    publish(true);
    if (dirty_) saveNow();  // unless the publish has just saved it
}

void StatsStore::publish(bool force, Duration nextWithin) {
    if (!dirty_ && !force) return;
    const auto& shown = snapshot();
    // Between structural changes only the four time amounts move; when their rounded values
    // are what is shown, the snapshot would not change and copying it is wasted work.
    const bool sameTimes = std::round(live_.today.focusSeconds) == shown.today.focusSeconds &&
                           std::round(live_.today.breakSeconds) == shown.today.breakSeconds &&
                           std::round(live_.totalFocusSeconds) == shown.totalFocusSeconds &&
                           std::round(live_.totalBreakSeconds) == shown.totalBreakSeconds;
    if (shapeChanged_ || !sameTimes) {
        publishSnapshot();
    }
    // Runs even when the snapshot was left alone, because live_ may hold fractions of a second not
    // yet saved.
    savePublished(nextWithin);
}

void StatsStore::publishSnapshot() {
    // Cleared before the assignment below, so a flag set in reaction to the new snapshot would not
    // be wiped.
    shapeChanged_ = false;
    // Rounding is done on a copy. If live_ itself were rounded, repeated additions of 0.4 seconds
    // would each vanish and the time would never grow.
    Snapshot candidate = live_;
    candidate.today.focusSeconds = std::round(candidate.today.focusSeconds);
    candidate.today.breakSeconds = std::round(candidate.today.breakSeconds);
    candidate.totalFocusSeconds = std::round(candidate.totalFocusSeconds);
    candidate.totalBreakSeconds = std::round(candidate.totalBreakSeconds);
    candidate.today.score = computeScore(candidate.today, targetFocusSeconds_);
    if (!(candidate == snapshot())) snapshot = std::move(candidate);
}

void StatsStore::savePublished(Duration nextWithin) {
    if (dirty_) {
        // With the last save at 100 and now at 106, a caller due back within 5 seconds triggers a
        // save, as 106 + 5 - 100 exceeds 10; with nextWithin at 0 it would wait. lastSave_ starts
        // at minus infinity, so the first dirty publish saves.
        const TimePoint now = clock_.now();
        // A clock set back must not hold saves off until it catches up again.
        if (now + std::max(0.0, nextWithin) - lastSave_ > saveInterval || now < lastSave_) {
            lastSave_ = now;
            dirty_ = false;
            // Upgrades an ordinary throttled save to a durable one after syncInterval, or when the
            // clock has gone back behind the last sync.
            const bool syncDue = !(now - lastSync_ < syncInterval) || now < lastSync_;
            persist(syncWanted_ || syncDue);
            syncWanted_ = false;
        }
    }
}

std::vector<StatsStore::DayRecord> StatsStore::recentDays(int n) const {
    // Without this, n - 1 could be negative and turn into a huge unsigned count.
    if (n < 1) return {};
    const auto& s = snapshot();
    // Asking for 7 days with 3 archived takes min(6, 3) = 3 and returns 4 with today.
    const std::size_t take = std::min(static_cast<std::size_t>(n - 1), s.history.size());
    std::vector<DayRecord> out(s.history.end() - static_cast<std::ptrdiff_t>(take),
                               s.history.end());
    out.push_back(s.today);
    return out;
}

double StatsStore::restRatio() const {
    const auto& today = snapshot().today;
    const double sum = today.focusSeconds + today.breakSeconds;
    if (sum == 0) return 0;
    return today.breakSeconds / sum;
}

std::vector<StatsStore::AppUsage> StatsStore::topApps() const {
    const auto& s = snapshot();
    std::vector<AppUsage> out;
    out.reserve(s.appUsage.size());
    for (const auto& [id, secs] : s.appUsage) {
        auto name = s.appNames.find(id);
        // Usage and names are decoded independently, so an identifier may have no name; it then
        // stands in for itself.
        out.push_back({id, name != s.appNames.end() ? name->second : id, secs});
    }
    // The map yields identifiers in order and the sort is stable, so equal times keep a steady
    // order between calls.
    std::stable_sort(out.begin(), out.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.seconds > b.seconds; });
    return out;
}

void StatsStore::resetToday() {
    // The day key, the all-time totals and the history are kept; only what belongs to today is
    // cleared.
    DayRecord& t = live_.today;
    t.focusSeconds = 0;
    t.breakSeconds = 0;
    t.breaksCompleted = 0;
    t.breaksSkipped = 0;
    t.breaksPostponed = 0;
    t.advanceSkips = 0;
    t.score = 0;
    t.sessionLengths.clear();
    live_.appUsage.clear();
    live_.appNames.clear();
    shapeChanged_ = true;
    publish(true);
}

void StatsStore::resetAll() {
    live_ = Snapshot{};
    // A blank snapshot has no day key; setting it here keeps the next recording from starting the
    // day over.
    live_.today.dayKey = DayKey::today(clock_);
    shapeChanged_ = true;
    publish(true);
}

}  // namespace davezor
