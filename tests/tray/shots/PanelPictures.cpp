// Draws the tray's panel for a person to look at; a tool, not a test (scripts/view-shots
// builds and runs it).
#include <gtest/gtest.h>

#include <QQuickView>
#include <filesystem>
#include <utility>

#include "../PanelViewFixture.h"
#include "text/Environment.h"
#include "text/L10n.h"
#include "ui/Appearance.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

// The panel in every language, light and dark, in its main states, into the folder
// DAVEZOR_VIEW_SHOTS names.
TEST_F(PanelViewTest, PicturesInEveryLanguage) {
    const QString folder = qEnvironmentVariable("DAVEZOR_VIEW_SHOTS");
    ASSERT_FALSE(folder.isEmpty()) << "DAVEZOR_VIEW_SHOTS names no folder";
    const std::pair<AppLanguage, const char*> languages[] = {
        {AppLanguage::zhHans, "zh-Hans"}, {AppLanguage::en, "en"}, {AppLanguage::de, "de"},
        {AppLanguage::fr, "fr"},          {AppLanguage::ja, "ja"}, {AppLanguage::es, "es"}};
    // The panel is closed and opened again for each picture, so the shot shows a view built under
    // the current language, appearance and engine state. A dark Chinese shot of the first state is
    // saved as panel-zh-Hans-dark-focus.png.
    const auto picture = [&](const char* code, bool dark, const char* state) {
        panel.close();
        settle(30);
        panel.show(ScreenRect{1800, 0, 24, 24});
        sync();
        settle(600);  // the dial's animation
        // The window manager may take the focus away, which closes the panel: open it again.
        if (panel.view() == nullptr) {
            panel.show(ScreenRect{1800, 0, 24, 24});
            sync();
            settle(600);
        }
        // This leaves only the lambda: a panel that closed twice costs one picture and fails the
        // run, but the loop goes on to the next state.
        ASSERT_NE(panel.view(), nullptr);
        panel.view()->grabWindow().save(QStringLiteral("%1/panel-%2-%3-%4.png")
                                            .arg(folder, QString::fromLatin1(code),
                                                 QString::fromLatin1(dark ? "dark" : "light"),
                                                 QString::fromLatin1(state)));
    };
    for (const auto& [language, code] : languages) {
        L10n::install(L10n::load(language, fixedEnvironment({}),
                                 {std::filesystem::path(DAVEZOR_LOCALIZATION_DIR)}));
        for (const bool dark : {false, true}) {
            Appearance::instance().setDesktopPreference(dark ? Appearance::Preference::dark
                                                             : Appearance::Preference::light);
            // Undoes the end of the previous round, which leaves the app switched off and advance
            // skip on.
            configure([](AppConfig& c) {
                c.isEnabled = true;
                c.advanceSkipEnabled = false;
            });
            engine.stop();
            engine.start();
            run(180);
            picture(code, dark, "focus");
            engine.togglePause();
            picture(code, dark, "paused");
            // Lifts the manual pause first, so that the meeting picture shows the automatic pause
            // alone.
            engine.togglePause();
            engine.setAutoPause(PauseReason::meeting());
            picture(code, dark, "meeting");
            engine.setAutoPause(std::nullopt);
            engine.startBreakNow();
            run(6);
            picture(code, dark, "break");
            // Ends the break, since the advance-skip picture belongs to the focus phase. The
            // option was off until here to keep it out of the earlier pictures.
            engine.skipBreak(true);
            configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
            picture(code, dark, "advance-skip");
            configure([](AppConfig& c) { c.isEnabled = false; });
            picture(code, dark, "off");
        }
    }
    // The installed language and the appearance are shared by the whole process, so both go back
    // to their defaults for whatever runs next.
    L10n::install(L10n());
    Appearance::instance().setDesktopPreference(Appearance::Preference::none);
}

}  // namespace
