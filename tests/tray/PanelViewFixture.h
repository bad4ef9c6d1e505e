#pragma once

// The panel's view as the tray opens it: shared by the panel suite and the tool that draws
// it in every language (scripts/view-shots).
#include <gtest/gtest.h>

#include <QColor>
#include <QQuickItem>
#include <QQuickView>

#include "TrayTestSupport.h"
#include "config/Color.h"
#include "engine/EngineHarness.h"
#include "ui/MenuBarPanelState.h"
#include "ui/QuickRuntime.h"
#include "ui/tray/MenuBarPanelModel.h"
#include "ui/tray/QuickPanelWindow.h"

namespace davezor::testing {

// The panel's view on the engine's virtual time: each check lets the model's refresh run
// and the scene update, then reads what the view shows.
class PanelViewTest : public ::testing::Test, public EngineHarness {
protected:
    void SetUp() override {
        panel.show(ScreenRect{1800, 0, 24, 24});
        ASSERT_NE(panel.view(), nullptr);
        ASSERT_NE(panel.view()->rootObject(), nullptr) << "the view did not load";
    }
    void sync() {
        scheduler.runPending();
        settle(30);
    }
    QQuickItem* item(const char* name) {
        // The window manager may hand focus elsewhere on a busy test display, and the panel
        // closes when it loses focus: open it again rather than read a closed one.
        for (int attempt = 0; attempt < 5 && panel.view() == nullptr; ++attempt) {
            panel.show(ScreenRect{1800, 0, 24, 24});
            settle(30);
        }
        // Still closing again as soon as events run: read it before any is handled.
        if (panel.view() == nullptr) panel.show(ScreenRect{1800, 0, 24, 24});
        auto* found = panel.view()->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string text(const char* name) {
        return item(name)->property("text").toString().toStdString();
    }
    std::string buttonTitle(const char* name) {
        return item(name)
            ->findChild<QQuickItem*>(QStringLiteral("title"))
            ->property("text")
            .toString()
            .toStdString();
    }
    void press(const char* name) {
        QMetaObject::invokeMethod(item(name), "activated");
        sync();
    }
    // A hero colour as the view shows it: deepened to carry its white text.
    static QString hero(std::uint32_t rgb) {
        return QString::fromStdString("#" + underWhiteText(Color::rgb(rgb)).hexString()).toLower();
    }
    QString heroStart() {
        return item("hero")->property("gradientStart").value<QColor>().name(QColor::HexRgb);
    }
    // Saves what the panel looks like when DAVEZOR_PANEL_SHOTS names a folder.
    void shot(const char* name) {
        const QString folder = qEnvironmentVariable("DAVEZOR_PANEL_SHOTS");
        if (folder.isEmpty()) return;
        settle(600);  // the dial's animation
        // The window manager may take the focus away, which closes the panel: open it again.
        if (panel.view() == nullptr) {
            panel.show(ScreenRect{1800, 0, 24, 24});
            sync();
            settle(600);
        }
        ASSERT_NE(panel.view(), nullptr);
        panel.view()->grabWindow().save(folder + QLatin1Char('/') + QLatin1String(name) +
                                        QStringLiteral(".png"));
    }

    MenuBarPanelModel model{engine, settings, stats, scheduler};
    QuickRuntime runtime;
    QuickPanelWindow panel{runtime, model};
};

}  // namespace davezor::testing
