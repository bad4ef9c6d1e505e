/*
 * Picks the Chinese source texts for an option value by overload, so a caller's enum type selects
 * the table and the switch selects the row. The templates title() and description() take these
 * views and pass them through L10n::t, so what is returned here is input to localisation rather
 * than final wording. The views point at string literals, which live as long as the program, so
 * nobody has to own or copy them.
 */
#include "config/OptionLabels.h"

namespace davezor {

OptionLabel optionLabel(MenuBarStyle value) {
    switch (value) {
        case MenuBarStyle::full:
            return {"完整", "剩余的分:秒；托盘不显示文字时画在图标里（如 14m、38s）"};
        case MenuBarStyle::minimal:
            return {"简约", "只显示剩余分钟"};
        case MenuBarStyle::iconOnly:
            return {"仅图标", "不显示数字"};
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Both
    // views are then empty. The switch has no default, so a compiler with switch warnings on can
    // point out a newly added case.
    return {};
}

OptionLabel optionLabel(SkipDifficulty value) {
    switch (value) {
        case SkipDifficulty::casual:
            return {"随意", "随时可以跳过，没有任何限制"};
        case SkipDifficulty::balanced:
            return {"均衡", "跳过按钮会先锁住几秒，防止手滑"};
        case SkipDifficulty::hardcore:
            return {"严格", "休息期间完全无法跳过"};
    }
    return {};
}

OptionLabel optionLabel(ReminderStyle value) {
    switch (value) {
        case ReminderStyle::headsUp:
            return {"轻唤卡片", "在屏幕角落弹出提醒卡片，可直接推迟"};
        case ReminderStyle::dim:
            return {"眨眼渐暗", "屏幕温柔地暗下来几秒，提示你眨眼"};
        case ReminderStyle::both:
            return {"两者都要", "先渐暗，再弹卡片"};
    }
    return {};
}

OptionLabel optionLabel(BreakBackgroundKind value) {
    switch (value) {
        case BreakBackgroundKind::gradient:
            // The empty second view is what makes description() answer nullopt for this case,
            // instead of localising an empty text.
            return {"渐变", {}};
        case BreakBackgroundKind::image:
            return {"图片", {}};
    }
    return {};
}

OptionLabel optionLabel(VideoPauseMode value) {
    switch (value) {
        case VideoPauseMode::frontmostOnly:
            return {"仅前台", "只有播放器在前台时才暂停"};
        case VideoPauseMode::anywhere:
            return {"后台也算", "后台放着视频/音乐时也暂停"};
    }
    return {};
}

OptionLabel optionLabel(DeepFocusMode value) {
    switch (value) {
        case DeepFocusMode::foregroundFullscreen:
            return {"前台且全屏", {}};
        case DeepFocusMode::foreground:
            return {"在前台", {}};
        case DeepFocusMode::open:
            return {"只要开着", {}};
    }
    return {};
}

OptionLabel optionLabel(AutomationKind value) {
    // The stored cases keep their names; on this system they run a shell script or a command.
    switch (value) {
        case AutomationKind::off:
            return {"关闭", {}};
        case AutomationKind::appleScript:
            return {"Shell 脚本", {}};
        case AutomationKind::shortcut:
            return {"命令", {}};
    }
    return {};
}

OptionLabel optionLabel(DoNotDisturbMode value) {
    switch (value) {
        case DoNotDisturbMode::quiet:
            return {"安静提醒", "不弹卡片和小提示、不响提示音，休息照常开始"};
        case DoNotDisturbMode::pause:
            return {"暂停计时", "勿扰期间整个节奏暂停，关闭勿扰后接着计时"};
        case DoNotDisturbMode::ignore:
            return {"不理会", "照常提醒，和没开勿扰一样"};
    }
    return {};
}

}  // namespace davezor
