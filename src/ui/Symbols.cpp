#include "ui/Symbols.h"

#include <algorithm>

namespace davezor::symbols {

// Symbol names as the rest of the program spells them, each with the closest glyph of the
// icon font (its code point in the private use area). Sorted by name.
const std::vector<std::pair<std::string_view, char32_t>>& table() {
    static const std::vector<std::pair<std::string_view, char32_t>> entries = [] {
        std::vector<std::pair<std::string_view, char32_t>> list{
            {"app", 0xE5C3},                          // apps
            {"app.badge.checkmark", 0xEF3F},          // app_blocking
            {"applescript", 0xEB8E},                  // terminal
            {"arrow.counterclockwise", 0xF053},       // restart_alt
            {"arrow.triangle.2.circlepath", 0xE627},  // sync
            {"bell", 0xE7F4},                         // notifications
            {"bolt.fill", 0xEA0B},                    // bolt
            {"chart.bar", 0xE26B},                    // bar_chart
            {"chart.pie.fill", 0xE6C4},               // pie_chart
            {"checkmark", 0xE5CA},                    // check
            {"checkmark.circle.fill", 0xE86C},        // check_circle
            {"clock.badge.xmark", 0xE857},            // alarm_off
            {"command", 0xEAE7},                      // keyboard_command_key
            {"cup.and.saucer.fill", 0xE541},          // local_cafe
            {"equal.circle", 0xEAF6},                 // balance
            {"exclamationmark.circle.fill", 0xE000},  // error
            {"eye", 0xE8F4},                          // visibility
            {"eye.circle.fill", 0xE417},              // remove_red_eye
            {"eye.fill", 0xE8F4},                     // visibility
            {"eye.slash", 0xE8F5},                    // visibility_off
            {"figure.stand", 0xE92C},                 // accessibility_new
            {"figure.walk", 0xE536},                  // directions_walk
            {"figure.walk.motion", 0xE566},           // directions_run
            {"forward.end", 0xE044},                  // skip_next
            {"forward.end.fill", 0xE044},             // skip_next
            {"forward.fill", 0xE01F},                 // fast_forward
            {"gauge.medium", 0xE9E4},                 // speed
            {"gearshape", 0xE8B8},                    // settings
            {"hand.raised", 0xE764},                  // back_hand
            {"heart", 0xE87D},                        // favorite
            {"hourglass", 0xE88B},                    // hourglass_empty
            {"info.circle", 0xE88F},                  // info_outline
            {"keyboard", 0xE312},                     // keyboard
            {"mic.fill", 0xE029},                     // mic
            {"minus.circle", 0xE15D},                 // remove_circle_outline
            {"moon.fill", 0xE644},                    // do_not_disturb_on
            {"moon.zzz.fill", 0xEF44},                // bedtime
            {"paintpalette", 0xE40A},                 // palette
            {"pause.circle", 0xE036},                 // pause_circle_outline
            {"pause.circle.fill", 0xE035},            // pause_circle_filled
            {"pause.fill", 0xE034},                   // pause
            {"photo", 0xE410},                        // photo
            {"play.circle", 0xE039},                  // play_circle_outline
            {"play.fill", 0xE037},                    // play_arrow
            {"plus.circle", 0xE148},                  // add_circle_outline
            {"power", 0xE8AC},                        // power_settings_new
            {"record.circle", 0xE837},                // radio_button_checked
            {"rectangle.inset.filled", 0xE5D0},       // fullscreen
            {"slider.horizontal.3", 0xE429},          // tune
            {"speaker.wave.2", 0xE050},               // volume_up
            {"star", 0xE838},                         // star
            {"timer", 0xE425},                        // timer
            {"trash", 0xE92E},                        // delete_outline
            {"wand.and.stars", 0xE663},               // auto_fix_high
            {"waveform.path.ecg", 0xEAA2},            // monitor_heart
        };
        std::sort(list.begin(), list.end());
        return list;
    }();
    return entries;
}

char32_t glyph(std::string_view name) {
    const auto& t = table();
    const auto it =
        std::lower_bound(t.begin(), t.end(), name,
                         [](const auto& entry, std::string_view n) { return entry.first < n; });
    return it != t.end() && it->first == name ? it->second : 0;
}

}  // namespace davezor::symbols
