#pragma once

// The settings window as the program builds it, every service a fake: shared by the
// settings suite and the tool that draws every section (scripts/view-shots).
#include <gtest/gtest.h>

#include <QCursor>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <optional>
#include <string>

#include "UiHarness.h"
#include "app/StorageNotices.h"
#include "fakes/FakeAutomationRunner.h"
#include "fakes/FakeHotKeys.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeSoundPlayer.h"
#include "fakes/FakeSystemActivity.h"
#include "platform/DesktopShortcuts.h"
#include "platform/SystemLog.h"
#include "text/Environment.h"
#include "ui/QuickRuntime.h"
#include "ui/SettingsWindow.h"

namespace davezor::testing {

// The desktop's own shortcuts, answering at once.
class FakeDesktopShortcuts final : public DesktopShortcuts {
public:
    State state() const override { return current; }
    void install() override {
        ++installs;
        current = State::installed;
        changed.emit();
    }
    void remove() override {
        ++removals;
        current = State::absent;
        changed.emit();
    }
    State current = State::unavailable;
    int installs = 0;
    int removals = 0;
};

// The settings window as the program builds it, with the desktop's dialogs answered by the
// test and every service a fake.
class SettingsViewTest : public ::testing::Test, public UiHarness {
protected:
    void SetUp() override { QCursor::setPos(300, 300); }
    void TearDown() override { settle(); }

    SettingsServices services() {
        SettingsDialogs dialogs{
            [this](const QString&) { return imageAnswer; },
            [this](const QColor&) { return colorAnswer; },
            [this](const QString&, const QString&, const QString&, const QString&, const QString&,
                   const QString&) { return nameAnswer; }};
        SettingsServices out{loginItem,
                             sounds,
                             automation,
                             activity,
                             scheduler,
                             dialogs,
                             [this] { ++relaunches; },
                             "~/.config/com.davezor.menubar",
                             "~/.config/autostart/com.davezor.menubar.login.desktop",
                             fixedEnvironment({{"LANG", "en_US.UTF-8"}})};
        out.storageNotices = &notices;
        out.hotKeys = &hotKeys;
        out.desktopShortcuts = &desktopShortcuts;
        out.desktopLimits = [this] { return desktopLimits; };
        out.commandName = "/opt/dz/davezor";
        return out;
    }

    // Opens the window on a section and lets it draw.
    QQuickView* open(const char* section) {
        window.selectSection(QString::fromLatin1(section));
        window.show(settings, stats, engine);
        settle();
        QQuickView* view = window.window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        return view;
    }
    QQuickItem* find(const char* name) { return item(window.window(), name); }
    QList<QQuickItem*> all(const char* name) { return items(window.window(), name); }
    // The first item called `name` inside the item called `within`.
    QQuickItem* inside(const char* within, const char* name) {
        QList<QQuickItem*> out;
        collect(find(within), QString::fromLatin1(name), out);
        return out.isEmpty() ? nullptr : out.front();
    }
    void activate(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        QMetaObject::invokeMethod(target, "activated");
        settle();
    }
    // A real click in the middle of an item that is on screen.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPoint p =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(window.window(), Qt::LeftButton, {}, p);
        settle();
    }
    std::string shownText(QQuickItem* i) { return text(i); }

    FakeHotKeys hotKeys;
    FakeDesktopShortcuts desktopShortcuts;
    std::string desktopLimits;
    FakeLoginItem loginItem;
    FakeSoundPlayer sounds;
    FakeAutomationRunner automation;
    FakeSystemActivity activity;
    std::optional<std::string> imageAnswer;
    std::optional<QColor> colorAnswer;
    std::optional<std::string> nameAnswer;
    int relaunches = 0;
    NullSystemLog noticeLog;
    StorageNotices notices{noticeLog, scheduler};
    QuickRuntime runtime;
    QtSettingsWindowController window{runtime, services()};
};

}  // namespace davezor::testing
