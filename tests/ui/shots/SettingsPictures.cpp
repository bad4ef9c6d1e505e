// Draws the settings window for a person to look at; a tool, not a test
// (scripts/view-shots builds and runs it). Runs on the views suite's offscreen screens.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickView>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "../SettingsViewFixture.h"
#include "text/Environment.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/QuickRuntime.h"

namespace davezor::testing {
namespace {

// Every section in every language, light and dark, into the folder DAVEZOR_VIEW_SHOTS
// names. Each picture shows the whole section, taller than the window where it scrolls.
TEST_F(SettingsViewTest, PicturesOfEverySection) {
    const QString folder = qEnvironmentVariable("DAVEZOR_VIEW_SHOTS");
    ASSERT_FALSE(folder.isEmpty()) << "DAVEZOR_VIEW_SHOTS names no folder";
    stats.addFocusSeconds(1500);
    stats.addAppUsage("org.gnome.TextEditor", "Text Editor", 900);
    stats.publish(true);
    const std::pair<AppLanguage, const char*> languages[] = {
        {AppLanguage::zhHans, "zh-Hans"}, {AppLanguage::en, "en"}, {AppLanguage::de, "de"},
        {AppLanguage::fr, "fr"},          {AppLanguage::ja, "ja"}, {AppLanguage::es, "es"}};
    const char* sections[] = {"general",   "rhythm",     "behavior",   "reminder",
                              "sound",     "appearance", "smartPause", "wellness",
                              "shortcuts", "automation", "stats",      "about"};
    const QFont before = QGuiApplication::font();
    for (const auto& [language, code] : languages) {
        L10n::install(L10n::load(language, fixedEnvironment({}),
                                 {std::filesystem::path(DAVEZOR_LOCALIZATION_DIR)}));
        // The font the program sets for this language at its start.
        QGuiApplication::setFont(QuickRuntime::interfaceFont(
            QFontDatabase::systemFont(QFontDatabase::GeneralFont), language));
        for (const bool dark : {false, true}) {
            Appearance::instance().setDesktopPreference(dark ? Appearance::Preference::dark
                                                             : Appearance::Preference::light);
            for (const char* section : sections) {
                delete window.window();
                settle();
                QQuickView* view = open(section);
                const int content = find("pane")->property("contentHeight").toInt();
                view->setMaximumSize(QSize(780, 6000));
                view->resize(780, std::max(600, content));
                settle();
                view->grabWindow().save(QStringLiteral("%1/settings-%2-%3-%4.png")
                                            .arg(folder, QString::fromLatin1(code),
                                                 QString::fromLatin1(dark ? "dark" : "light"),
                                                 QString::fromLatin1(section)));
            }
        }
    }
    delete window.window();
    settle();
    L10n::install(L10n());
    QGuiApplication::setFont(before);
    Appearance::instance().setDesktopPreference(Appearance::Preference::none);
}

}  // namespace
}  // namespace davezor::testing
