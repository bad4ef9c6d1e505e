#include "ui/PauseChoices.h"

#include <algorithm>

#include "engine/BreakEngine.h"
#include "text/L10n.h"

namespace davezor {

std::vector<PauseChoice> pauseChoices() {
    return {{30, L10n::t("%@ 分钟", {"30"})},
            {60, L10n::t("%@ 小时", {"1"})},
            {0, L10n::t("直到明天")}};
}

void choosePause(BreakEngine& engine, std::int64_t minutes) {
    if (minutes == 0) {
        engine.pauseUntilTomorrow();
        return;
    }
    // Far beyond a week is no pause a menu offers; pinned rather than overflowing.
    constexpr std::int64_t longest = 7 * 24 * 60;
    engine.pauseFor(static_cast<double>(std::clamp<std::int64_t>(minutes, 1, longest) * 60));
}

}  // namespace davezor
