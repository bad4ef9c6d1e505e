/*
 * Turns the break engine's state into what the tray shows (a title, a symbol, a detail line and a
 * context menu) and turns clicks and chosen entries back into engine calls. The free functions are
 * stateless: some shape a title for hosts with little room, and buildStatusMenu makes the whole
 * menu from engine, configuration and statistics. The controller remembers what it last sent and
 * passes on differences only. A menu entry travels as data: its action and tag are set when the
 * menu is built and read again in perform, so the two must agree on what a tag means.
 */
#include "ui/StatusItemController.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "stats/StatsStore.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/PauseChoices.h"

namespace davezor {

namespace {

constexpr std::size_t maxCustomBreakEntries = 6;

// Leaves the other fields at their defaults; callers set tag, enabled or children afterwards.
StatusMenuItem actionItem(StatusMenuItem::Action action, std::string title) {
    StatusMenuItem item;
    item.action = action;
    item.title = std::move(title);
    return item;
}

// These marks stand in for a countdown and match only as the entire title. A new one needs a case
// in isMark, markSymbol and statusDescription alike.
constexpr std::string_view pausedMark = "\u23F8";
constexpr std::string_view waitingMark = "\u2026";
constexpr std::string_view offMark = "\u2014";

bool isMark(std::string_view title) {
    return title == pausedMark || title == waitingMark || title == offMark;
}

// Accepts plain digits only, so a sign, a space or a second colon gives nullopt. Six digits at
// most keep the value at 999999 or below, which fits an int.
std::optional<int> digits(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Anything that is not digits, one colon and digits comes back unchanged: "1:02:03" splits at its
// first colon, and "02:03" then fails as a number.
std::string compactStatusText(std::string_view title) {
    if (title.empty() || isMark(title)) return {};
    if (const auto colon = title.find(':'); colon != std::string_view::npos) {
        const auto minutes = digits(title.substr(0, colon));
        const auto seconds = digits(title.substr(colon + 1));
        // "19:42" becomes 19 * 60 + 42 = 1182 seconds before it is formatted.
        if (minutes && seconds) return Format::minutes(*minutes * 60.0 + *seconds);
    }
    return std::string(title);
}

std::string markSymbol(std::string_view title) {
    if (title == pausedMark) return "pause.circle.fill";
    if (title == waitingMark) return "keyboard";
    if (title == offMark) return "eye.slash";
    return {};
}

std::string statusDescription(std::string_view title) {
    if (title == pausedMark) return L10n::t("已暂停");
    if (title == waitingMark) return L10n::t("等你停下来");
    if (title == offMark) return L10n::t("已关闭");
    return std::string(title);
}

// The compact text is empty exactly where words are wanted, for the marks; an empty title stays
// empty through both steps.
std::string statusHostToolTip(std::string_view title) {
    std::string compact = compactStatusText(title);
    return compact.empty() ? statusDescription(title) : compact;
}

std::string statusItemSymbol(const BreakEngine& engine, const AppConfig& config) {
    if (config.menuBarStyle == MenuBarStyle::iconOnly || config.showIconInMenuBar) {
        return engine.statusSymbol();
    }
    return {};
}

StatusMenu buildStatusMenu(const BreakEngine& engine, const AppConfig& config,
                           const StatsStore& stats) {
    using A = StatusMenuItem::Action;
    StatusMenu menu;
    if (engine.phase() == BreakPhase::breakTime) {
        menu.push_back(actionItem(A::endBreak, L10n::t("结束休息")));
    } else {
        menu.push_back(actionItem(A::startBreak, L10n::t("立即休息")));
    }

    StatusMenuItem custom;
    custom.kind = StatusMenuItem::Kind::submenu;
    custom.title = L10n::t("休息一段时间");
    // Only the first six stored lengths are offered, in their stored order. With none stored the
    // submenu is still added, without children.
    const std::size_t count = std::min(config.customBreakMinutes.size(), maxCustomBreakEntries);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t minutes = config.customBreakMinutes[i];
        StatusMenuItem entry =
            actionItem(A::customBreak, L10n::t("%@ 分钟", {std::to_string(minutes)}));
        // The tag holds minutes; perform converts them to seconds.
        entry.tag = minutes;
        custom.children.push_back(std::move(entry));
    }
    menu.push_back(std::move(custom));

    menu.push_back(StatusMenuItem::separator());
    menu.push_back(actionItem(A::togglePause, engine.pauseButtonTitle()));
    // Timed pauses are offered only while the engine runs; the toggle above is there in either
    // state.
    if (engine.isRunning()) {
        StatusMenuItem pauseFor;
        pauseFor.kind = StatusMenuItem::Kind::submenu;
        pauseFor.title = L10n::t("暂停一段时间");
        // A choice of 0 minutes means until tomorrow and gets an action of its own, so perform
        // never has to read that meaning from a tag.
        for (PauseChoice& choice : pauseChoices()) {
            StatusMenuItem entry = actionItem(
                choice.minutes == 0 ? A::pauseUntilTomorrow : A::pauseFor, std::move(choice.title));
            entry.tag = choice.minutes;
            pauseFor.children.push_back(std::move(entry));
        }
        menu.push_back(std::move(pauseFor));
    }
    menu.push_back(actionItem(A::reset, L10n::t("重置本轮")));

    if (config.advanceSkipEnabled) {
        const bool pending = engine.advanceSkipPending();
        std::string title;
        if (pending) {
            title = L10n::t("取消提前跳过");
        } else {
            // Floored at zero, since the limit can be lowered below what was already used: a limit
            // of 2 after 3 skips shows 0, not -1.
            const std::int64_t left = std::max<std::int64_t>(
                0, config.advanceSkipDailyLimit - stats.live().today.advanceSkips);
            title = L10n::t("提前跳过下一次休息（今天还剩 %@ 次）", {std::to_string(left)});
        }
        StatusMenuItem skip = actionItem(A::advanceSkip, std::move(title));
        // A pending skip can still be cancelled when no further one is allowed, for instance after
        // the last of the day was spent on it.
        skip.enabled = pending || engine.canUseAdvanceSkip();
        menu.push_back(std::move(skip));
    }

    menu.push_back(StatusMenuItem::separator());
    // No key equivalents: a tray menu gets no key presses, so "Ctrl+Q" beside an entry
    // would promise what the menu cannot do.
    menu.push_back(actionItem(A::settings, L10n::t("设置\u2026")));
    menu.push_back(StatusMenuItem::separator());
    menu.push_back(actionItem(A::quit, L10n::t("退出 Davezor")));
    return menu;
}

// The callbacks capture this and are wrapped by lifetime_. The item and the other three objects
// are held by reference, so they must outlive the controller.
StatusItemController::StatusItemController(StatusItem& item, BreakEngine& engine,
                                           AppSettings& settings, StatsStore& stats)
    : item_(item), engine_(engine), settings_(settings), stats_(stats) {
    item_.onClick =
        lifetime_.guard([this](StatusClick click, bool control, std::optional<ScreenRect> anchor) {
            handleClick(click, control, anchor);
        });
    item_.onMenuAboutToOpen = lifetime_.guard([this] {
        // Built anew without the input comparison that update makes, so the menu is current at the
        // moment it opens.
        refreshMenu(settings_.config());
        if (onBreakOffered) onBreakOffered();
    });
    item_.onMenuItem = lifetime_.guard([this](const StatusMenuItem& chosen) { perform(chosen); });
}

// The item is not owned and can live on, so it must not keep callbacks into a destroyed
// controller.
StatusItemController::~StatusItemController() {
    item_.onClick = nullptr;
    item_.onMenuAboutToOpen = nullptr;
    item_.onMenuItem = nullptr;
}

// The remembered strings start empty, so an empty first title, symbol or detail is not sent. Texts
// come from the engine passed in but the menu from engine_, so both must be the same engine.
void StatusItemController::update(const BreakEngine& engine, const AppConfig& config) {
    std::string title = engine.menuBarText();
    if (title != lastTitle_) {
        lastTitle_ = std::move(title);
        item_.setTitle(lastTitle_);
    }
    std::string symbol = statusItemSymbol(engine, config);
    if (symbol != lastSymbol_) {
        lastSymbol_ = std::move(symbol);
        item_.setSymbol(lastSymbol_);
    }
    std::string detail = engine.pausedUntilText();
    if (detail != lastDetail_) {
        lastDetail_ = std::move(detail);
        item_.setDetail(lastDetail_);
    }
    // Hosts that keep a copy of the menu hear about changes as they happen, not only when
    // they ask before opening it.
    const MenuInputs inputs = menuInputs(config);
    // The first call always builds, as nothing is remembered yet. After that, a tick that alters
    // only the countdown stops here.
    if (lastMenu_ && lastMenuInputs_ == inputs &&
        lastCustomBreakMinutes_ == config.customBreakMinutes) {
        return;
    }
    refreshMenu(config);
    lastMenuInputs_ = inputs;
    lastCustomBreakMinutes_ = config.customBreakMinutes;
}

// A cheap snapshot compared in place of building a menu. A new value that buildStatusMenu depends
// on belongs here too, or update will not notice its change.
StatusItemController::MenuInputs StatusItemController::menuInputs(const AppConfig& config) const {
    MenuInputs in;
    in.phase = static_cast<int>(engine_.phase());
    in.running = engine_.isRunning();
    in.manualPaused = engine_.manualPaused();
    in.advanceSkipPending = engine_.advanceSkipPending();
    in.advanceSkips = stats_.live().today.advanceSkips;
    in.enabled = config.isEnabled;
    in.advanceSkipEnabled = config.advanceSkipEnabled;
    in.advanceSkipDailyLimit = config.advanceSkipDailyLimit;
    const L10n* texts = L10n::shared();
    in.texts = texts;
    // -1 marks that no texts are installed, so installing them later counts as a change.
    in.language = texts != nullptr ? static_cast<int>(texts->language()) : -1;
    return in;
}

// Compares the finished menu as well, so changed inputs that lead to the same entries send nothing
// to the item.
void StatusItemController::refreshMenu(const AppConfig& config) {
    StatusMenu menu = buildStatusMenu(engine_, config, stats_);
    if (lastMenu_ && *lastMenu_ == menu) return;
    lastMenu_ = std::move(menu);
    item_.setMenu(*lastMenu_);
}

void StatusItemController::handleClick(StatusClick click, bool control,
                                       std::optional<ScreenRect> anchor) {
    if (click == StatusClick::secondary || control) {
        showContextMenu(anchor);
    } else {
        togglePanel(anchor);
    }
}

// Does nothing until a panel is set. The break offer is announced on showing only, not on closing.
void StatusItemController::togglePanel(std::optional<ScreenRect> anchor) {
    if (panel_ == nullptr) return;
    if (panel_->isShown()) {
        panel_->close();
    } else {
        panel_->show(anchor);
        if (onBreakOffered) onBreakOffered();
    }
}

void StatusItemController::showContextMenu(std::optional<ScreenRect> anchor) {
    // Must come before the pop-up, which would otherwise show the menu last sent.
    refreshMenu(settings_.config());
    item_.popUpMenu(anchor);
    if (onBreakOffered) onBreakOffered();
}

void StatusItemController::perform(const StatusMenuItem& chosen) {
    using A = StatusMenuItem::Action;
    switch (chosen.action) {
        case A::none:
            break;
        case A::startBreak:
            engine_.startBreakNow();
            break;
        case A::endBreak:
            engine_.skipBreak(true);
            break;
        // The limits are divided by 60 first, so the product cannot overflow: the largest tag kept
        // is 153722867280912930, giving 9223372036854775800 seconds. An ordinary tag of 25 gives
        // 1500.
        case A::customBreak:
            // A stored minute count too large to be seconds is pinned, not wrapped.
            engine_.startCustomBreak(std::clamp(chosen.tag,
                                                std::numeric_limits<std::int64_t>::min() / 60,
                                                std::numeric_limits<std::int64_t>::max() / 60) *
                                     60);
            break;
        case A::togglePause:
            engine_.togglePause();
            break;
        case A::pauseFor:
            // Raised to at least 1, because 0 is how choosePause is told to pause until tomorrow.
            choosePause(engine_, std::max<std::int64_t>(chosen.tag, 1));
            break;
        case A::pauseUntilTomorrow:
            choosePause(engine_, 0);
            break;
        case A::reset:
            engine_.reset();
            break;
        case A::advanceSkip:
            engine_.toggleAdvanceSkip();
            break;
        case A::settings:
            // The handlers are optional, and calling an empty std::function would throw.
            if (onOpenSettings) onOpenSettings();
            break;
        case A::quit:
            if (onQuit) onQuit();
            break;
    }
}

}  // namespace davezor
