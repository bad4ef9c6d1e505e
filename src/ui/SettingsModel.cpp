/*
 * Turns the configuration, the statistics and the desktop shortcut state into variant maps and
 * lists that QML can bind to, and carries the edits made there back. Change signals from the
 * settings, statistics, engine and platform services lead to one posted refresh(), which rebuilds
 * the maps and emits only where something differs. Edits go the other way: they update the
 * settings, store or service, and their effect returns through the same signals rather than being
 * written into the maps. The choice lists and fixed lines are built once, in the constructor.
 */
#include "ui/SettingsModel.h"

#include "app/StorageNotices.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "analytics/AnalyticsConfig.h"
#include "config/AppSettings.h"
#include "config/OptionLabels.h"
#include "config/Rhythm.h"
#include "config/RhythmActions.h"
#include "config/Theme.h"
#include "engine/BreakEngine.h"
#include "platform/AutomationRunner.h"
#include "platform/DesktopShortcuts.h"
#include "platform/HotKeys.h"
#include "platform/LoginItem.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemActivity.h"
#include "stats/StatsStore.h"
#include "text/AppLanguage.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/ModelBase.h"
#include "ui/OverlayImageCache.h"
#include "ui/SettingsEditing.h"

namespace davezor {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string s(const QString& text) {
    return text.toStdString();
}

QString loc(std::string_view key) {
    return q(L10n::t(key));
}

QString loc(std::string_view key, const std::vector<std::string>& args) {
    return q(L10n::t(key, args));
}

// Goes through JSON text, the form both libraries share, so every config member reaches QML under
// its JSON name, the same name set() takes. Anything but a JSON object comes out as an empty map.
QVariantMap toMap(const nlohmann::ordered_json& j) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(j.dump())).object().toVariantMap();
}

// One entry per enum case: "value" is the raw name and "title" the text to show. A selection
// should be matched by value, since the title depends on the language.
template <LabelledOption E>
QVariantList optionList() {
    QVariantList out;
    for (E e : allCases<E>()) {
        out.append(QVariantMap{{QStringLiteral("value"), q(rawValue(e))},
                               {QStringLiteral("title"), q(title(e))}});
    }
    return out;
}

// An option without a description gives an empty string, so the view always has a string to bind
// to.
template <LabelledOption E>
QString describe(E value) {
    return q(description(value).value_or(std::string()));
}

// The names match the value keys that durationFields() hands out. Any other name gives nullopt,
// which editDuration() turns into an invalid result.
std::optional<editing::DurationBox> boxFromName(const QString& name) {
    if (name == QLatin1String("hours")) return editing::DurationBox::hours;
    if (name == QLatin1String("minutes")) return editing::DurationBox::minutes;
    if (name == QLatin1String("seconds")) return editing::DurationBox::seconds;
    return std::nullopt;
}

QColor toColor(const Color& c) {
    return toQColor(c);
}

}  // namespace

// Sets up everything that stays the same, then connects the change signals, then does a first
// refresh. The services argument has been moved from by the time the body runs, so only services_
// may be used here.
SettingsModel::SettingsModel(AppSettings& settings, StatsStore& stats, BreakEngine& engine,
                             SettingsServices services, QObject* parent)
    : QObject(parent),
      settings_(settings),
      statsStore_(stats),
      engine_(engine),
      services_(std::move(services)) {
    // Each key is the name the view looks a list up by. The titles are resolved now and refresh()
    // never rebuilds them, so a title that changed later would not show up in this object.
    options_ = {
        {QStringLiteral("menuBarStyle"), optionList<MenuBarStyle>()},
        {QStringLiteral("skipDifficulty"), optionList<SkipDifficulty>()},
        {QStringLiteral("reminderStyle"), optionList<ReminderStyle>()},
        {QStringLiteral("backgroundKind"), optionList<BreakBackgroundKind>()},
        {QStringLiteral("videoPauseMode"), optionList<VideoPauseMode>()},
        {QStringLiteral("deepFocusMode"), optionList<DeepFocusMode>()},
        {QStringLiteral("automationKind"), optionList<AutomationKind>()},
        {QStringLiteral("doNotDisturbMode"), optionList<DoNotDisturbMode>()},
    };
    QVariantList languages;
    for (AppLanguage l : allCases<AppLanguage>()) {
        languages.append(QVariantMap{{QStringLiteral("value"), q(rawValue(l))},
                                     {QStringLiteral("title"), q(displayName(l))}});
    }
    options_.insert(QStringLiteral("language"), languages);
    // "无" is stored as it is and shown translated; the system sounds by their names.
    QVariantList sounds{QVariantMap{{QStringLiteral("value"), q(SoundPlayer::noSound)},
                                    {QStringLiteral("title"), loc(SoundPlayer::noSound)}}};
    for (std::string_view name : SoundPlayer::systemSounds) {
        sounds.append(
            QVariantMap{{QStringLiteral("value"), q(name)}, {QStringLiteral("title"), q(name)}});
    }
    options_.insert(QStringLiteral("sound"), sounds);

    QVariantList weekdays;
    // The order and titles are two parallel arrays read with one index: an entry added to or moved
    // in one needs the same change in the other, or days get the wrong names.
    for (std::size_t i = 0; i < editing::weekdayOrder.size(); ++i) {
        weekdays.append(
            QVariantMap{{QStringLiteral("day"), QVariant::fromValue<qint64>(editing::weekdayOrder[i])},
                        {QStringLiteral("title"), loc(editing::weekdayTitles[i])}});
    }
    // These lines depend only on the build and the services, so they stay out of buildView() and
    // are not compared on each refresh.
    fixed_ = {
        {QStringLiteral("weekdays"), weekdays},
        {QStringLiteral("version"),
         loc("版本 %@（%@）", {AnalyticsConfig::appVersion(), AnalyticsConfig::appBuild()})},
        {QStringLiteral("configLine"), loc("配置：%@", {services_.configFolder})},
        {QStringLiteral("autostartLine"), loc("开机自启：%@", {services_.autostartEntry})},
    };

    // All sources share one callback that only marks a refresh as due. The state is read later,
    // from the posted task, so a signal sent before its change is finished does not lead to a
    // half-updated view.
    const auto later = lifetime_.guard([this] { scheduleRefresh(); });
    subscriptions_ += settings_.objectWillChange.connect(later);
    subscriptions_ += statsStore_.objectWillChange.connect(later);
    subscriptions_ += engine_.objectWillChange.connect(later);
    // The platform services are optional. Each one is tested before connecting, and the methods
    // that use it test it again.
    if (services_.hotKeys) subscriptions_ += services_.hotKeys->stateChanged.connect(later);
    if (services_.desktopShortcuts != nullptr) {
        subscriptions_ += services_.desktopShortcuts->changed.connect(later);
    }
    if (services_.storageNotices != nullptr) {
        subscriptions_ += services_.storageNotices->changed.connect(later);
    }
    // Called directly instead of through scheduleRefresh(), so the maps are filled before the
    // constructor returns, whatever following_ is.
    refresh();
}

SettingsModel::~SettingsModel() = default;

// While following is off, change signals are dropped, not queued. Turning it on therefore has to
// rebuild at once, or the view would show the state from when it was last followed. Repeating the
// current value does nothing.
void SettingsModel::setFollowing(bool following) {
    if (following == following_) return;
    following_ = following;
    if (following_) refresh();
}

// Merges bursts: if three settings change before the posted task runs, the first posts it and the
// other two return here, giving one rebuild. A task already posted still runs if following is
// switched off in the meantime.
void SettingsModel::scheduleRefresh() {
    if (refreshPending_ || !following_) return;
    refreshPending_ = true;
    services_.scheduler.post(lifetime_.guard([this] {
        // Cleared before the rebuild, so that a change made by a handler of the signals refresh()
        // emits can post another task instead of being lost.
        refreshPending_ = false;
        refresh();
    }));
}

// The three parts are compared and signalled separately, so a finished break that only alters the
// statistics does not make the bindings on the config evaluate again.
void SettingsModel::refresh() {
    refreshConfig();
    refreshStats();
    const int since = static_cast<int>(engine_.shortBreaksSinceLong());
    if (since != shortBreaksSinceLong_) {
        shortBreaksSinceLong_ = since;
        Q_EMIT engineChanged();
    }
}

// Either map differing is enough to emit, because the view also holds state from outside the
// config: a new hot-key binding changes view while config stays equal. Both members are stored
// before the signal, so handlers read matching new values.
void SettingsModel::refreshConfig() {
    QVariantMap config = toMap(toJson(settings_.config()));
    QVariantMap view = buildView();
    if (config == config_ && view == view_) return;
    config_ = std::move(config);
    view_ = std::move(view);
    Q_EMIT configChanged();
}

// Merges two ways of getting shortcuts, the hot keys bound for the application and the custom
// shortcuts added to the desktop, into rows, a note and the state of the add or remove offer. A
// missing service counts as a default State or as unavailable. Installed desktop shortcuts take
// precedence over the hot-key binding.
QVariantMap SettingsModel::buildHotKeys() const {
    const HotKeys::State state = services_.hotKeys ? services_.hotKeys->state() : HotKeys::State{};
    using Binding = HotKeys::Binding;
    using Desktop = DesktopShortcuts::State;
    const DesktopShortcuts* desktop = services_.desktopShortcuts;
    const Desktop desktopState = desktop != nullptr ? desktop->state() : Desktop::unavailable;
    // The desktop's own shortcuts run the commands with the same keys.
    const bool viaDesktop = desktopState == Desktop::installed;
    // Where the desktop bound nothing (or not everything), the user binds the commands in
    // the desktop's own keyboard settings.
    const bool needsBinding = !viaDesktop && (state.binding == Binding::none ||
                                              state.binding == Binding::partly ||
                                              state.binding == Binding::unsupported);
    QVariantList rows;
    // Each action is judged by itself. With a binding of partly, an action that has an entry in
    // triggers is bound and one without is not, so the two can appear side by side in the list.
    for (HotKeys::Action a : HotKeys::allActions) {
        const auto trigger = state.triggers.find(a);
        const bool bound =
            viaDesktop || state.binding == Binding::bound || trigger != state.triggers.end();
        // The order of these tests matters. Installed desktop shortcuts use the application's own
        // combinations, so any trigger text is passed over. Waiting comes before the unbound case,
        // or an action still to be confirmed would read as not bound. A bound action without
        // trigger text falls through to its default combination.
        QString keys;
        if (viaDesktop) {
            keys = q(HotKeys::keyCombinationDisplayText(a));
        } else if (state.binding == Binding::waiting) {
            keys = loc("等待桌面确认");
        } else if (!bound) {
            keys = state.heldElsewhere ? loc("已被其他程序占用") : loc("未绑定");
        } else if (trigger != state.triggers.end() && !trigger->second.empty()) {
            keys = q(trigger->second);
        } else {
            keys = q(HotKeys::keyCombinationDisplayText(a));
        }
        // The command is given on every row, bound or not, as the command name, a space and the
        // action's argument, ready to paste into the desktop's keyboard settings.
        rows.append(QVariantMap{
            {QStringLiteral("title"), q(HotKeys::description(a))},
            {QStringLiteral("keys"), keys},
            {QStringLiteral("bound"), bound},
            {QStringLiteral("command"),
             q(services_.commandName + " " + std::string(HotKeys::commandArgument(a)))}});
    }
    // Stays empty while the binding is waiting or complete. The unsupported case is tested first,
    // because its text explains that the desktop has no such feature at all, whatever
    // heldElsewhere says.
    QString note;
    if (state.binding == Binding::unsupported) {
        note = loc("这个桌面没有为应用提供全局快捷键。请在桌面的键盘设置里添加自定义快捷键，运行下面的命令：");
    } else if (needsBinding && state.heldElsewhere) {
        note = loc("另一个程序已占用其中的组合键。请关掉那个程序的同名快捷键，或在桌面的键盘设置里添加自定义快捷键，运行下面的命令：");
    } else if (needsBinding) {
        note = loc("桌面没有绑定这些快捷键。请在桌面的键盘设置里添加自定义快捷键，运行下面的命令：");
    }
    // Offered where the desktop bound nothing, and kept in view once added so that it can
    // be taken out again.
    const bool offered = desktopState != Desktop::unavailable &&
                         (viaDesktop || needsBinding || desktopState == Desktop::checking);
    // A state of checking sets both offered and busy, so the offer stays in view while the work is
    // going on. The failure text serves as a translation key and is an empty string when there is
    // no service or no failure.
    QVariantMap desktopView{
        {QStringLiteral("offered"), offered},
        {QStringLiteral("installed"), viaDesktop},
        {QStringLiteral("busy"), desktopState == Desktop::checking},
        {QStringLiteral("note"),
         viaDesktop ? loc("三个操作已添加为 GNOME 的自定义快捷键（Ctrl+Alt+B、P、R），在 GNOME "
                          "的「设置 → 键盘 → 自定义快捷键」里也能看到和修改。")
                    : loc("也可以让 Davezor 把三个操作添加为 GNOME 的自定义快捷键（Ctrl+Alt+B、P、"
                          "R），只添加这三项，不改动你已有的快捷键，随时可以移除。")},
        {QStringLiteral("failure"),
         desktop != nullptr && !desktop->failure().empty() ? loc(desktop->failure()) : QString()},
    };
    return {{QStringLiteral("binding"), q(HotKeys::bindingName(state.binding))},
            {QStringLiteral("needsBinding"), needsBinding},
            {QStringLiteral("note"), note},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("desktop"), desktopView}};
}

// Nothing is read back here: the new state or failure reaches the view through the changed signal
// connected in the constructor.
void SettingsModel::addDesktopShortcuts() {
    if (services_.desktopShortcuts != nullptr) services_.desktopShortcuts->install();
}

void SettingsModel::removeDesktopShortcuts() {
    if (services_.desktopShortcuts != nullptr) services_.desktopShortcuts->remove();
}

// Collects what the view needs beyond the raw config: descriptions, display names, selection flags
// and colours. It changes nothing, so refreshConfig() can build it, compare it and throw it away.
QVariantMap SettingsModel::buildView() const {
    const AppConfig& c = settings_.config();
    QVariantMap v;
    v[QStringLiteral("hotKeys")] = buildHotKeys();
    v[QStringLiteral("desktopLimits")] =
        services_.desktopLimits ? q(services_.desktopLimits()) : QString();
    v[QStringLiteral("menuBarStyleDescription")] = describe(c.menuBarStyle);
    v[QStringLiteral("skipDifficultyDescription")] = describe(c.skipDifficulty);
    v[QStringLiteral("reminderStyleDescription")] = describe(c.reminderStyle);
    v[QStringLiteral("videoPauseModeDescription")] = describe(c.videoPauseMode);
    v[QStringLiteral("doNotDisturbModeDescription")] = describe(c.doNotDisturbMode);
    const L10n* l10n = L10n::shared();
    QVariantList storageLines;
    if (services_.storageNotices != nullptr) {
        for (const std::string& line : services_.storageNotices->lines()) {
            storageLines.append(q(Format::breakablePaths(line)));
        }
    }
    v[QStringLiteral("storageLines")] = storageLines;
    // Compares against the language the texts are in now, not the stored one, with zhHans standing
    // in when no shared L10n exists.
    v[QStringLiteral("pendingRestart")] = editing::pendingRestart(
        c.language, l10n != nullptr ? l10n->language() : AppLanguage::zhHans,
        services_.environment);

    QVariantList rhythmRows;
    // The id in each row is what chooseRhythm() and removeRhythm() expect back, and removable is
    // the same test that removeRhythm() repeats before acting.
    for (const Rhythm& r : allRhythms(c)) {
        rhythmRows.append(QVariantMap{
            {QStringLiteral("id"), q(r.id)},
            {QStringLiteral("name"), q(r.displayName())},
            {QStringLiteral("subtitle"), q(r.subtitle())},
            {QStringLiteral("symbol"), q(r.symbol)},
            {QStringLiteral("active"), r.id == c.activeRhythmID},
            {QStringLiteral("removable"), rhythms::isRemovable(r)},
        });
    }
    v[QStringLiteral("rhythms")] = rhythmRows;
    v[QStringLiteral("timingSummary")] =
        loc("当前：专注 %@，休息 %@",
           {Rhythm::durationText(c.focusSeconds), Rhythm::durationText(c.breakSeconds)});

    QVariantList themes;
    // Shared by the presets and the custom theme, so that both are marked as selected by the same
    // comparison with themeID. The name is passed in because the custom theme takes a translated
    // one.
    const auto swatch = [&](const ColorTheme& t, const QString& name) {
        return QVariantMap{{QStringLiteral("id"), q(t.id)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("calm"), toColor(t.calm)},
                           {QStringLiteral("hot"), toColor(t.hot)},
                           {QStringLiteral("breakAccent"), toColor(t.breakAccent)},
                           {QStringLiteral("selected"), t.id == c.themeID}};
    };
    for (const ColorTheme& t : ColorTheme::all()) themes.append(swatch(t, q(t.displayName())));
    ColorTheme custom = customTheme(c);
    // The id is set by hand so that the comparison in swatch and the value chooseTheme() stores
    // agree: with a themeID of "custom", this swatch is the selected one.
    custom.id = "custom";
    themes.append(swatch(custom, loc("自定义")));
    v[QStringLiteral("themes")] = themes;
    // White is the fallback for a stored text that is not a colour, the same one pickThemeColor()
    // starts its dialog with.
    const auto well = [](const std::string& hex) {
        return toColor(Color::fromHexString(hex, Color::white()));
    };
    v[QStringLiteral("customThemeCalm")] = well(c.customThemeCalm);
    v[QStringLiteral("customThemeHot")] = well(c.customThemeHot);
    v[QStringLiteral("customThemeBreakAccent")] = well(c.customThemeBreakAccent);

    QVariantList gradients;
    for (const GradientPreset& g : GradientPreset::all()) {
        QVariantList colors;
        for (const Color& col : g.colors) colors.append(toColor(col));
        gradients.append(QVariantMap{{QStringLiteral("id"), q(g.id)},
                                     {QStringLiteral("name"), q(g.displayName())},
                                     {QStringLiteral("colors"), colors},
                                     {QStringLiteral("selected"), g.id == c.gradientID}});
    }
    v[QStringLiteral("gradients")] = gradients;

    QString imageName;
    QString imageUrl;
    if (c.customImagePath) {
        const std::string& path = *c.customImagePath;
        const auto slash = path.find_last_of('/');
        // Only the last path component is shown: "/pictures/sea.jpg" gives "sea.jpg", and a path
        // without a slash is used whole.
        imageName = q(slash == std::string::npos ? path : path.substr(slash + 1));
        // The thumbnail is decoded small by the view; the break screen's full-size cache is
        // left to the break screen.
        if (QImageReader(QString::fromStdString(path)).canRead()) {
            // The URL stays empty when the file is gone or not a readable image, while the name is
            // still set. The view can then tell a chosen but unreadable image from no image, where
            // both are empty.
            imageUrl = QUrl::fromLocalFile(QString::fromStdString(path)).toString();
        }
    }
    v[QStringLiteral("imageName")] = imageName;
    v[QStringLiteral("imageUrl")] = imageUrl;
    v[QStringLiteral("dimmingText")] = q(editing::percentText(c.imageDimming));
    v[QStringLiteral("crossesMidnight")] =
        editing::crossesMidnight(c.workStartMinute, c.workEndMinute);
    return v;
}

// Rebuilds the whole statistics map and emits only if it differs from the last one, so a store
// signal that leaves the displayed texts alone costs no view update.
void SettingsModel::refreshStats() {
    const SettingsStatsView sv = settingsStatsView(statsStore_, 78);
    const auto tiles = [](const std::vector<SettingsStatTile>& list) {
        QVariantList out;
        for (const auto& t : list) {
            out.append(QVariantMap{{QStringLiteral("title"), q(t.title)},
                                   {QStringLiteral("value"), q(t.value)},
                                   {QStringLiteral("symbol"), q(t.symbol)},
                                   {QStringLiteral("tint"), q(t.tint)}});
        }
        return out;
    };
    QVariantList trend;
    for (const auto& b : sv.trend) {
        trend.append(QVariantMap{{QStringLiteral("label"), q(b.label)},
                                 {QStringLiteral("height"), b.height},
                                 {QStringLiteral("help"), q(b.help)}});
    }
    QVariantList usage;
    // The fraction is taken only when it is above 0. This turns negative values into 0 and a NaN
    // as well, since a comparison with NaN is false.
    for (const auto& u : sv.usage) {
        usage.append(QVariantMap{
            {QStringLiteral("label"), q(u.label)},
            {QStringLiteral("fraction"), usageFraction(u.value, u.maxValue) > 0
                                             ? usageFraction(u.value, u.maxValue)
                                             : 0.0},
            {QStringLiteral("trailing"), q(u.trailing)}});
    }
    // Indexed by the numeric value of scoreTint, so value 2 gives "orange". The names must keep
    // the order of the enum, and a new enum value needs a name here, or the lookup reads past the
    // end of the array.
    static constexpr const char* tintNames[] = {"green", "accent", "orange", "red"};
    QVariantMap next{
        {QStringLiteral("score"), QVariant::fromValue<qint64>(sv.score)},
        {QStringLiteral("scoreTint"),
         QString::fromLatin1(tintNames[static_cast<int>(sv.scoreTint)])},
        {QStringLiteral("scoreLabel"), q(sv.scoreLabel)},
        {QStringLiteral("scoreText"), q(sv.scoreText)},
        {QStringLiteral("breakdown"), q(sv.breakdown)},
        {QStringLiteral("sessions"), q(sv.sessions)},
        {QStringLiteral("hasChart"), sv.hasChart},
        {QStringLiteral("trend"), trend},
        {QStringLiteral("trendTop"), q(sv.trendTop)},
        {QStringLiteral("trendMiddle"), q(sv.trendMiddle)},
        {QStringLiteral("today"), tiles(sv.today)},
        {QStringLiteral("usage"), usage},
        {QStringLiteral("totals"), tiles(sv.totals)},
        {QStringLiteral("advanceSkipsText"),
         loc("今天已用 %@ 次", {std::to_string(statsStore_.snapshot().today.advanceSkips)})},
    };
    if (next == stats_) return;
    stats_ = std::move(next);
    Q_EMIT statsChanged();
}

// Takes only raw names that sectionFromRaw() knows, so section_ cannot be set to a page that does
// not exist. Choosing the current section again emits nothing.
void SettingsModel::setSection(const QString& raw) {
    if (!sectionFromRaw(s(raw)) || raw == section_) return;
    section_ = raw;
    Q_EMIT sectionChanged();
}

// The id is the raw name that setSection() accepts. Titles and subtitles are translated on each
// call.
QVariantList SettingsModel::sections() const {
    QVariantList out;
    for (const auto& info : settingsSections()) {
        out.append(QVariantMap{{QStringLiteral("id"), q(info.raw)},
                               {QStringLiteral("title"), loc(info.title)},
                               {QStringLiteral("subtitle"), loc(info.subtitle)},
                               {QStringLiteral("symbol"), q(info.symbol)}});
    }
    return out;
}

// Writes one config field by its JSON name: the current config is encoded, one member is replaced,
// the result is decoded and encoded again, and the change is kept only if the member came through
// intact. Returns false, with the settings untouched, for an unknown name or a value that did not
// survive. An invalid or null value asks for the member to be removed.
bool SettingsModel::set(const QString& field, const QVariant& value) {
    const std::string name = s(field);
    nlohmann::ordered_json current = toJson(settings_.config());
    // customImagePath is optional and can be missing from the encoded config, so its absence does
    // not make it an unknown field. Without this exception a first image path could not be set.
    if (!current.contains(name) && name != "customImagePath") {
        if (services_.log != nullptr)
            services_.log->write(LogLevel::warning, "settings", "no field " + name);
        return false;
    }
    // Starts out as null and stays so for an invalid or null value, which selects the removal
    // below.
    nlohmann::json wanted;
    if (value.isValid() && !value.isNull()) {
        // The value is wrapped in an object under "v" because a QJsonDocument holds an object or
        // an array at the top, not a bare number or string.
        const QJsonValue j = QJsonValue::fromVariant(value);
        const QByteArray bytes =
            QJsonDocument(QJsonObject{{QStringLiteral("v"), j}}).toJson(QJsonDocument::Compact);
        wanted = nlohmann::json::parse(bytes.toStdString(), nullptr, false)["v"];
        // QML numbers are doubles: a whole number goes to an integer field as an integer.
        if (wanted.is_number_float()) {
            const double d = wanted.get<double>();
            // For an integer field 20.0 becomes 20, while 20.5 keeps its fraction and is left to
            // the check after decoding. The lookup adds a null member if the name is missing,
            // which the assignment below then overwrites.
            if (current[name].is_number_integer() &&
                d == static_cast<double>(static_cast<std::int64_t>(d))) {
                wanted = static_cast<std::int64_t>(d);
            }
        }
    }
    if (wanted.is_null()) {
        current.erase(name);
    } else {
        current[name] = wanted;
    }
    auto decoded = configFromJson(nlohmann::json(current));
    if (!decoded) return false;
    // The tolerant reader gives a member it cannot read its default: refuse rather than
    // reset the field.
    const nlohmann::ordered_json check = toJson(*decoded);
    // Text sent to a numeric field, for example, decodes to that field's default, which differs
    // from the text and is refused. A removal counts only if the member is still absent after
    // encoding, so a field that comes back with a default cannot be cleared this way.
    const bool taken =
        wanted.is_null() ? !check.contains(name) : (check.contains(name) && check[name] == wanted);
    if (!taken) return false;
    // The whole decoded config replaces the old one in a single update. It was made from the
    // current config within this call, so the other fields carry over.
    settings_.update([&](AppConfig& c) { c = std::move(*decoded); });
    return true;
}

// Repacks the result as a map with named entries, since QML cannot read a plain C++ struct. The
// shows flags say which boxes to display.
QVariantMap SettingsModel::durationFields(qint64 seconds, qint64 lower, qint64 upper,
                                          bool allowsSeconds) const {
    const auto f = editing::durationFields(seconds, {lower, upper}, allowsSeconds);
    return {{QStringLiteral("showsHours"), f.showsHours},
            {QStringLiteral("showsMinutes"), f.showsMinutes},
            {QStringLiteral("showsSeconds"), f.showsSeconds},
            {QStringLiteral("hours"), QVariant::fromValue<qint64>(f.hours)},
            {QStringLiteral("minutes"), QVariant::fromValue<qint64>(f.minutes)},
            {QStringLiteral("seconds"), QVariant::fromValue<qint64>(f.seconds)}};
}

// Computes the new duration and stores nothing; the caller has to write it. An invalid QVariant,
// undefined in QML, means that the box name is unknown or the entry gives no new value.
QVariant SettingsModel::editDuration(qint64 seconds, qint64 lower, qint64 upper, const QString& box,
                                     qint64 entered) const {
    const auto b = boxFromName(box);
    if (!b) return {};
    const auto next = editing::editDuration(seconds, {lower, upper}, *b, entered);
    return next ? QVariant::fromValue<qint64>(*next) : QVariant();
}

// Like editDuration(), this only returns the new value, and an invalid QVariant means that there
// is none to apply.
QVariant SettingsModel::stepDuration(qint64 seconds, qint64 lower, qint64 upper, qint64 step,
                                     int direction) const {
    const auto next = editing::stepDuration(seconds, {lower, upper}, step, direction);
    return next ? QVariant::fromValue<qint64>(*next) : QVariant();
}

qint64 SettingsModel::minutesAsSeconds(qint64 minutes) const {
    return editing::minutesAsSeconds(minutes);
}

QString SettingsModel::rangeText(qint64 lower, qint64 upper) const {
    return q(editing::rangeText(lower, upper));
}

qint64 SettingsModel::secondsAsMinutes(qint64 seconds) const {
    return editing::secondsAsMinutes(seconds);
}

// The login item is changed first and the state it reports is stored, not the one asked for. If
// switching on is requested and setEnabled() returns false, the config holds false and the switch
// goes back.
void SettingsModel::setLaunchAtLogin(bool on) {
    const bool state = services_.loginItem.setEnabled(on);
    settings_.update([state](AppConfig& c) { c.launchAtLogin = state; });
}

void SettingsModel::toggleCustomBreak(qint64 minutes) {
    editing::toggleCustomBreak(settings_, minutes);
}

void SettingsModel::relaunch() {
    if (services_.relaunch) services_.relaunch();
}

// The engine switch is handed over as a callback, leaving it to rhythms::chooseRhythm() whether
// and when to run it in relation to the settings change.
void SettingsModel::chooseRhythm(const QString& id) {
    rhythms::chooseRhythm(settings_, s(id), [this] { engine_.switchRhythm(); });
}

// An unknown id or a rhythm that may not be removed is ignored. The loop ends with the removal
// because its list was made from the config as it was before.
void SettingsModel::removeRhythm(const QString& id) {
    for (const Rhythm& r : allRhythms(settings_.config())) {
        if (r.id == s(id) && rhythms::isRemovable(r)) {
            rhythms::removeRhythm(settings_, r);
            return;
        }
    }
}

void SettingsModel::setFocusSeconds(qint64 seconds) {
    rhythms::editFocusSeconds(settings_, seconds);
}

void SettingsModel::setBreakSeconds(qint64 seconds) {
    rhythms::editBreakSeconds(settings_, seconds);
}

// Does nothing without a name dialog. When the dialog returns no name, the config is left as it
// was.
void SettingsModel::saveCurrentAsRhythm() {
    if (!services_.dialogs.askName) return;
    const auto prompt = rhythms::savePrompt(settings_.config());
    const auto name = services_.dialogs.askName(q(prompt.message), q(prompt.informativeText),
                                                q(prompt.placeholder), q(prompt.initialText),
                                                q(prompt.saveTitle), q(prompt.cancelTitle));
    if (name) rhythms::saveCurrentAsRhythm(settings_, *name);
}

void SettingsModel::togglePostpone(qint64 minutes) {
    editing::togglePostpone(settings_, minutes);
}

// Plays at the default volume. The silent choice is filtered out first, as it is an entry in the
// sound list without a sound to play.
void SettingsModel::previewSound(const QString& name) {
    const std::string n = s(name);
    if (SoundPlayer::isSilent(n)) return;
    services_.sounds.play(n, SoundPlayer::defaultVolume);
}

void SettingsModel::chooseTheme(const QString& id) {
    const std::string value = s(id);
    settings_.update([&](AppConfig& c) { c.themeID = value; });
}

// The pointer to member lets the three colours share one path for reading, asking and storing. An
// unknown field name leaves it null and ends the call before a dialog opens.
void SettingsModel::pickThemeColor(const QString& field) {
    if (!services_.dialogs.chooseColor) return;
    const AppConfig& c = settings_.config();
    std::string AppConfig::*member = nullptr;
    if (field == QLatin1String("customThemeCalm")) member = &AppConfig::customThemeCalm;
    if (field == QLatin1String("customThemeHot")) member = &AppConfig::customThemeHot;
    if (field == QLatin1String("customThemeBreakAccent")) {
        member = &AppConfig::customThemeBreakAccent;
    }
    if (member == nullptr) return;
    const QColor initial = toColor(Color::fromHexString(c.*member, Color::white()));
    const auto picked = services_.dialogs.chooseColor(initial);
    // QColorDialog reports a cancelled choice as an invalid colour, so that is treated like no
    // answer.
    if (!picked || !picked->isValid()) return;
    const QColor rgb = picked->toRgb();
    // The alpha is fixed at 1, so a translucent pick is stored as opaque. Only the one member is
    // written afterwards, which keeps other settings changed while the dialog was open.
    const std::string hex = Color{rgb.redF(), rgb.greenF(), rgb.blueF(), 1}.hexString();
    settings_.update([&](AppConfig& cfg) { cfg.*member = hex; });
}

void SettingsModel::chooseGradient(const QString& id) {
    const std::string value = s(id);
    settings_.update([&](AppConfig& c) { c.gradientID = value; });
}

// Cancelling leaves both the cache and the settings alone. After a choice the cache is cleared
// before the update, so whoever reacts to the settings change cannot pick up the previous picture;
// this also holds when the same path is chosen again.
void SettingsModel::chooseBackgroundImage() {
    if (!services_.dialogs.chooseImage) return;
    const auto path = services_.dialogs.chooseImage(loc("选择一张图片作为休息界面的背景"));
    if (!path || path->empty()) return;
    OverlayImageCache::clear();
    // The path and the kind change in one update, so no listener sees the image background
    // selected with the old path.
    settings_.update([&](AppConfig& c) {
        c.customImagePath = *path;
        c.backgroundKind = BreakBackgroundKind::image;
    });
}

// Returns early when the text is unchanged, so an edit field that reports its content again causes
// no settings update.
void SettingsModel::setMessage(int index, const QString& text) {
    if (editing::messageAt(settings_.config(), index) == s(text)) return;
    const std::string value = s(text);
    settings_.update([&](AppConfig& c) { editing::setMessage(c, index, value); });
}

// The index comes from the view and may be out of date after an earlier removal, so it is checked
// against the current list.
void SettingsModel::removeMessage(int index) {
    if (index < 0 || index >= static_cast<int>(settings_.config().messages.size())) return;
    settings_.update([index](AppConfig& c) { editing::removeMessage(c, index); });
}

// Stores the translated text, not the key, so the new message is ordinary editable text and keeps
// its language when the application's changes.
void SettingsModel::addMessage() {
    const std::string text = L10n::t("看向窗外，深呼吸");
    settings_.update([&](AppConfig& c) { c.messages.push_back(text); });
}

void SettingsModel::toggleWorkDay(qint64 day) {
    editing::toggleWorkDay(settings_, day);
}

// Any name other than the two is rejected explicitly, because start alone would treat it as the
// end time. The reference makes the assignment write into the config being updated.
void SettingsModel::setWorkHour(const QString& field, qint64 hour) {
    const bool start = field == QLatin1String("workStartMinute");
    if (!start && field != QLatin1String("workEndMinute")) return;
    settings_.update([&](AppConfig& c) {
        auto& m = start ? c.workStartMinute : c.workEndMinute;
        m = editing::withHour(m, hour);
    });
}

void SettingsModel::setWorkMinute(const QString& field, qint64 minute) {
    const bool start = field == QLatin1String("workStartMinute");
    if (!start && field != QLatin1String("workEndMinute")) return;
    settings_.update([&](AppConfig& c) {
        auto& m = start ? c.workStartMinute : c.workEndMinute;
        m = editing::withMinute(m, minute);
    });
}

// Takes a snapshot that is replaced only here, so the indices the view shows stay valid for
// addPauseApp() while windows open and close. The signal is sent even if the list is the same.
void SettingsModel::refreshRunningApps() {
    QVariantList list;
    for (const PauseApp& app :
         editing::pauseAppCandidates(services_.activity.applicationsWithWindows())) {
        list.append(
            QVariantMap{{QStringLiteral("id"), q(app.id)}, {QStringLiteral("name"), q(app.name)}});
    }
    runningApps_ = list;
    Q_EMIT runningAppsChanged();
}

// The index refers to the list from the last refreshRunningApps(), which has to run first; before
// that the list is empty and every index is turned down. A new entry starts in foreground mode,
// which setPauseAppMode() can change.
void SettingsModel::addPauseApp(int index) {
    if (index < 0 || index >= runningApps_.size()) return;
    const QVariantMap entry = runningApps_.at(index).toMap();
    const PauseApp app{s(entry.value(QStringLiteral("id")).toString()),
                       s(entry.value(QStringLiteral("name")).toString()),
                       DeepFocusMode::foreground};
    settings_.update([&](AppConfig& c) { editing::addPauseApp(c, app); });
}

void SettingsModel::removePauseApp(const QString& id) {
    const std::string value = s(id);
    settings_.update([&](AppConfig& c) { editing::removePauseApp(c, value); });
}

// A mode name that does not match a DeepFocusMode is dropped before the settings are touched.
void SettingsModel::setPauseAppMode(const QString& id, const QString& mode) {
    const auto m = fromRaw<DeepFocusMode>(s(mode));
    if (!m) return;
    const std::string value = s(id);
    settings_.update([&](AppConfig& c) { editing::setPauseAppMode(c, value, *m); });
}

// Any key but "start" tests the automation for the end of the break. The key is captured by value
// because the result may arrive after this call has returned, and it is stored next to the result
// so that the view can show it beside the right script. A later result replaces an earlier one.
void SettingsModel::testAutomation(const QString& key) {
    const AppConfig& c = settings_.config();
    const bool start = key == QLatin1String("start");
    const AutomationKind kind = start ? c.breakStartAutomation : c.breakEndAutomation;
    const std::string script = start ? c.breakStartScript : c.breakEndScript;
    services_.automation.test(kind, script, lifetime_.guard([this, key](bool ok) {
        testKey_ = key;
        testSucceeded_ = ok;
        Q_EMIT automationTestChanged();
    }));
}

bool SettingsModel::canTestAutomation(const QString& script) const {
    return editing::canTestAutomation(s(script));
}

// Emits nothing itself: the cleared numbers reach the view through the store's change signal and
// the next refreshStats(). The same goes for resetAll().
void SettingsModel::resetToday() {
    statsStore_.resetToday();
}

void SettingsModel::resetAll() {
    statsStore_.resetAll();
}

}  // namespace davezor
