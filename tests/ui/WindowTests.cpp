#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <set>

#include <qpa/qplatformnativeinterface.h>

#include "../support/TestTime.h"
#include "UiHarness.h"
#include "text/L10n.h"
#include "ui/BreakOverlayModel.h"
#include "ui/OverlayImageCache.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"
#include "ui/Symbols.h"
#include "ui/WindowPlacement.h"

namespace davezor::testing {
namespace {

const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 1280, 800);

TEST(Placement, ScreenUnderThePointerFallsBackToTheMainScreen) {
    const std::vector<QRect> frames{left, right};
    EXPECT_EQ(placement::screenUnderPointer(frames, {2000, 10}, 0), 1);
    EXPECT_EQ(placement::screenUnderPointer(frames, {10, 10}, 1), 0);
    EXPECT_EQ(placement::screenUnderPointer(frames, {5000, 10}, 1), 1);
    EXPECT_EQ(placement::screenUnderPointer(frames, {5000, 10}, -1), -1);
    EXPECT_EQ(placement::screenUnderPointer({}, {0, 0}, -1), -1);
}

TEST(Placement, TheScreenInUseIsWhereTheDesktopSaysTheFrontWindowIs) {
    const std::vector<placement::NamedScreen> screens{{"DP-1", left}, {"DP-2", right}};
    const auto frame = [](int x, int y, int w, int h) {
        WindowPlace p;
        p.frame = ScreenRect{x, y, w, h};
        return p;
    };
    const auto on = [](std::vector<std::string> outputs, std::optional<ScreenRect> f = {}) {
        WindowPlace p;
        p.outputs = std::move(outputs);
        p.frame = f;
        return p;
    };
    struct Case {
        const char* what;
        WindowPlace front;
        std::optional<QPoint> pointer;
        int main;
        int expected;
    };
    const std::vector<Case> cases{
        {"the front window's output, not a stale pointer", on({"DP-2"}), std::nullopt, 0, 1},
        {"its output over the pointer's", on({"DP-1"}), QPoint(2000, 10), 1, 0},
        {"across two outputs: the pointer's", on({"DP-1", "DP-2"}), QPoint(2000, 10), 0, 1},
        {"across two outputs, no pointer: the first", on({"DP-2", "DP-1"}), std::nullopt, 1, 0},
        {"an output no screen has, then its frame", on({"HDMI-9"}, ScreenRect{1900, 0, 800, 600}),
         std::nullopt, 0, 1},
        {"the frame overlapping most", frame(1500, 0, 500, 300), QPoint(2000, 10), 1, 0},
        {"a frame off every screen: the pointer", frame(9000, 0, 10, 10), QPoint(2000, 10), 0, 1},
        {"nothing known: the pointer where it is current", WindowPlace{}, QPoint(2000, 10), 0, 1},
        {"nothing known and no pointer: the main screen", WindowPlace{}, std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placement::screenInUse(screens, c.front, c.pointer, c.main), c.expected)
            << c.what;
    }
}

TEST(Placement, CornersAndClamping) {
    const QRect visible(1920, 30, 1280, 770);  // a panel on top
    EXPECT_EQ(placement::topRight(visible, {396, 150}, 16, 12), QPoint(3200 - 396 - 16, 42));
    EXPECT_EQ(placement::besidePointer({100, 100}, {80, 24}), QPoint(118, 120));
    // Near the bottom-right corner the capsule stays 4 inside the visible area.
    const QPoint p = placement::besidePointer({3195, 795}, {80, 24});
    EXPECT_EQ(placement::clampInto(p, {80, 24}, visible, 4), QPoint(3200 - 80 - 4, 800 - 24 - 4));
    EXPECT_EQ(placement::clampInto({1800, -50}, {80, 24}, visible, 4), QPoint(1924, 34));
}

TEST(Symbols, EveryGlyphIsInTheIconFont) {
    const QRawFont font =
        QRawFont::fromFont(QFont(QString::fromLatin1(symbols::fontFamily.data())));
    ASSERT_TRUE(font.isValid());
    ASSERT_EQ(font.familyName().toStdString(), symbols::fontFamily);
    for (const auto& [name, glyph] : symbols::table()) {
        EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(glyph))) << name;
    }
}

TEST(Symbols, EveryNameTheProgramUsesHasAGlyph) {
    // The engine's status and button symbols, and those of the break screen and reminders.
    for (const char* name : {"eye.slash",
                             "pause.circle.fill",
                             "moon.zzz.fill",
                             "moon.fill",
                             "rectangle.inset.filled",
                             "mic.fill",
                             "record.circle",
                             "clock.badge.xmark",
                             "hourglass",
                             "app.badge.checkmark",
                             "pause.circle",
                             "keyboard",
                             "eye",
                             "figure.walk.motion",
                             "figure.walk",
                             "play.fill",
                             "pause.fill",
                             "checkmark",
                             "forward.end.fill",
                             "eye.fill",
                             "exclamationmark.circle.fill",
                             "figure.stand"}) {
        EXPECT_NE(symbols::glyph(name), 0u) << name;
    }
    EXPECT_EQ(symbols::glyph("no.such.symbol"), 0u);
}

// Runs Qt's event loop for real time (window-system events and Qt timers).
bool waitUntil(const std::function<bool()>& done, int boundMs = 3000) {
    QElapsedTimer t;
    t.start();
    const int bound = davezor::testing::scaledMs(boundMs);
    while (!done() && t.elapsed() < bound) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

class WindowTest : public ::testing::Test, public UiHarness {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        QCursor::setPos(2500, 300);
        configure([](AppConfig& c) { c.focusSeconds = 60; });
    }
    void TearDown() override { settle(); }

    QuickRuntime runtime;
    QtOverlayWindowController overlay{runtime, clock, scheduler};
    QtHeadsUpWindowController headsUp{runtime, clock, scheduler};
    QtFloatingCountdownWindowController floating{runtime, clock, scheduler};
    QtDimOverlayWindowController dim{runtime, scheduler};
    QtToastWindowController toast{runtime, scheduler};
};

bool isPrimary(QQuickView* view) {
    return view->rootObject()->property("model").value<BreakOverlayModel*>()->isPrimary();
}

TEST_F(WindowTest, OverlayCoversEveryScreenOnceAndRebuilds) {
    runIntoBreak();
    overlay.show(engine, settings);
    overlay.show(engine, settings);
    settle();
    auto windows = overlay.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(runtime.liveViews(), 2);
    EXPECT_EQ(windows[0]->geometry(), left);
    EXPECT_EQ(windows[1]->geometry(), right);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(isPrimary(windows[0]));
    EXPECT_TRUE(isPrimary(windows[1]));

    overlay.hide();
    EXPECT_FALSE(overlay.hasWindows());
    QCursor::setPos(-500, -500);  // on no screen: the main (left) one gets the buttons
    overlay.show(engine, settings);
    settle();
    windows = overlay.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(isPrimary(windows[0]));
    EXPECT_FALSE(isPrimary(windows[1]));
    EXPECT_EQ(runtime.liveViews(), 2);  // the first set is gone
}

// Another window taking the focus during a break (a notification, a new window) finds
// the break windows raised above it again and the focus back on the key one. The cards,
// the dim pulse, the capsule and the toast that come before a break refuse the focus (the
// offscreen platform activates whatever is shown, so their flags are what can be seen here).
TEST_F(WindowTest, TheBreakTakesTheFocusBackAndTheCardsNeverTakeIt) {
    headsUp.show(engine, settings);
    floating.show(engine, settings, true);
    dim.pulse();
    toast.show("eye", "眨眼提醒", "慢慢眨几次", 7);
    settle();
    std::vector<QQuickView*> cards{headsUp.panel(), floating.panel(), toast.panel()};
    for (QQuickView* w : dim.windows()) cards.push_back(w);
    for (QQuickView* w : cards) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) << w->title().toStdString();
    }
    headsUp.hide();
    floating.hide();
    toast.hide();
    settle();

    QWindow work;
    work.setGeometry(100, 100, 400, 300);
    work.show();
    work.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &work; }));

    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    QQuickView* key = overlay.keyWindow();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(isPrimary(key));
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == key; }));

    work.requestActivate();  // something else comes forward
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &work; }));
    EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == key; }))
        << "the break window took the focus back";

    // Between the break windows of two screens the focus may move freely.
    QQuickView* other = overlay.windows()[0] == key ? overlay.windows()[1] : overlay.windows()[0];
    other->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == other; }));
    runFor(2 * QtOverlayWindowController::reraiseDelayMs);
    EXPECT_EQ(QGuiApplication::focusWindow(), other);

    overlay.hide();
    work.requestActivate();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &work; }));
    runFor(2 * QtOverlayWindowController::reraiseDelayMs);
    EXPECT_EQ(QGuiApplication::focusWindow(), &work) << "after the break nothing is raised";
}

TEST_F(WindowTest, QuickIsUnloadedOnceNothingIsShown) {
    runtime.setIdleRelease(0);
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    EXPECT_TRUE(runtime.isLoaded());
    overlay.hide();
    settle();
    settle();
    EXPECT_EQ(runtime.liveViews(), 0);
    EXPECT_FALSE(runtime.isLoaded());
    overlay.show(engine, settings);  // and comes back
    settle();
    EXPECT_TRUE(runtime.isLoaded());
    EXPECT_EQ(overlay.windows().size(), 2u);
}

// The views' font (the CJK face first in Chinese) is the application's only while Qt Quick is
// loaded: left set through the focus period, whatever lays out text meanwhile maps that
// large face again.
TEST_F(WindowTest, TheViewsFontIsSetOnlyWhileQuickIsLoaded) {
    const QFont desktop = QGuiApplication::font();
    const L10n* l10n = L10n::shared();
    const QFont views = QuickRuntime::interfaceFont(
        desktop, l10n != nullptr ? l10n->language() : AppLanguage::zhHans);
    runtime.setIdleRelease(0);
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    EXPECT_EQ(QGuiApplication::font().families(), views.families());
    overlay.hide();
    settle();
    settle();
    ASSERT_FALSE(runtime.isLoaded());
    EXPECT_EQ(QGuiApplication::font().families(), desktop.families());
    overlay.show(engine, settings);
    settle();
    EXPECT_EQ(QGuiApplication::font().families(), views.families());
}

// The windows of one break are kept hidden and come back for the next, as that break's own:
// its start (the skip countdown), a message drawn afresh, the buttons on the screen now
// under the pointer, the fade-in again; while kept they follow nothing.
TEST_F(WindowTest, KeptBreakWindowsComeBackAsTheNewBreaks) {
    configure([](AppConfig& c) {
        c.skipDifficulty = SkipDifficulty::balanced;
        c.skipDelaySeconds = 30;
        c.messages.clear();
        for (int i = 0; i < 40; ++i) c.messages.push_back("message " + std::to_string(i));
    });
    const auto modelOf = [](QQuickView* v) {
        return v->rootObject()->property("model").value<BreakOverlayModel*>();
    };
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    const auto first = overlay.windows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(isPrimary(first[1]));
    EXPECT_EQ(modelOf(first[1])->messageIndex(), modelOf(first[0])->messageIndex())
        << "one message on every screen";
    advance(20);
    EXPECT_EQ(modelOf(first[1])->skipRemaining(), 10);

    std::set<int> messages;
    for (int round = 0; round < 4; ++round) {
        messages.insert(modelOf(first[0])->messageIndex());
        overlay.hide();
        settle();
        EXPECT_FALSE(overlay.hasWindows());
        ASSERT_EQ(overlay.keptWindows(), first);
        EXPECT_EQ(runtime.liveViews(), 0);
        for (QQuickView* w : first) {
            EXPECT_FALSE(w->isVisible());
            EXPECT_FALSE(modelOf(w)->isFollowing());
        }

        advance(5);
        QCursor::setPos(round % 2 == 0 ? 300 : 2500, 300);
        overlay.show(engine, settings);
        ASSERT_EQ(overlay.windows(), first) << "the kept windows are shown again";
        QQuickItem* stage = first[0]->rootObject()->childItems().value(0);
        ASSERT_NE(stage, nullptr);
        EXPECT_LT(stage->opacity(), 0.5) << "the fade-in starts over";
        settle();
        const std::size_t primary = round % 2 == 0 ? 0 : 1;
        EXPECT_EQ(overlay.keyWindow(), first[primary]);
        EXPECT_TRUE(isPrimary(first[primary]));
        EXPECT_FALSE(isPrimary(first[1 - primary]));
        EXPECT_TRUE(item(first[primary], "actions")->isVisible());
        EXPECT_FALSE(item(first[1 - primary], "actions")->isVisible());
        EXPECT_NE(item(first[primary], "skipButton"), nullptr);
        EXPECT_EQ(modelOf(first[primary])->skipRemaining(), 30) << "counted from this break";
        EXPECT_EQ(text(item(first[primary], "skipHint")), "30 秒后可以跳过这次休息");
        EXPECT_TRUE(modelOf(first[primary])->isFollowing());
        EXPECT_EQ(text(item(first[0], "message")),
                  "message " + std::to_string(modelOf(first[0])->messageIndex()));
        EXPECT_EQ(text(item(first[1], "message")), text(item(first[0], "message")))
            << "one message on every screen";
    }
    messages.insert(modelOf(first[0])->messageIndex());
    EXPECT_GT(messages.size(), 1u) << "a message is drawn for every break";
}

// Kept windows do not keep Qt Quick loaded: they go with it, and the next break builds anew.
TEST_F(WindowTest, KeptBreakWindowsGoWithQtQuick) {
    runtime.setIdleRelease(0);
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    overlay.hide();
    EXPECT_EQ(overlay.keptWindows().size(), 2u);
    EXPECT_EQ(runtime.parkedViews(), 2);
    settle();
    settle();
    EXPECT_FALSE(runtime.isLoaded());
    EXPECT_TRUE(overlay.keptWindows().empty());
    EXPECT_EQ(runtime.parkedViews(), 0);
    overlay.show(engine, settings);
    settle();
    EXPECT_EQ(overlay.windows().size(), 2u);
    EXPECT_TRUE(overlay.windows()[0]->isVisible());
}

// Windows built ahead of a break stay hidden and follow nothing until it comes.
TEST_F(WindowTest, PreparedBreakWindowsStayHiddenUntilTheBreak) {
    overlay.prepare(engine, settings);
    ASSERT_TRUE(waitUntil([&] { return overlay.keptWindows().size() == 2; }));
    const auto prepared = overlay.keptWindows();
    EXPECT_FALSE(overlay.hasWindows());
    EXPECT_EQ(runtime.liveViews(), 0) << "they keep nothing loaded";
    for (QQuickView* w : prepared) EXPECT_FALSE(w->isVisible());
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    EXPECT_EQ(overlay.windows(), prepared);
    EXPECT_EQ(prepared[0]->geometry(), left);
    EXPECT_EQ(prepared[1]->geometry(), right);
    EXPECT_TRUE(prepared[1]->isVisible());
    EXPECT_TRUE(isPrimary(prepared[1]));
}

// The card that announces a break goes long before it: the windows built then keep Qt
// Quick loaded until the break is due (and the usual while after), not only while a window
// is up; a break that does not come then lets them go.
TEST_F(WindowTest, PreparedBreakWindowsWaitForTheirBreak) {
    runtime.setIdleRelease(0);
    engine.start();
    advance(settings.config().focusSeconds - 1.5);
    headsUp.show(engine, settings);
    overlay.prepare(engine, settings);
    ASSERT_TRUE(waitUntil([&] { return overlay.keptWindows().size() == 2; }));
    headsUp.hide();
    settle();
    ASSERT_TRUE(waitUntil([&] { return runtime.liveViews() == 0; }));  // the card faded out
    runFor(50);
    EXPECT_TRUE(runtime.isLoaded());
    EXPECT_EQ(overlay.keptWindows().size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return !runtime.isLoaded(); }, 5000));
    EXPECT_TRUE(overlay.keptWindows().empty());
}

// Built when the menu or the panel that can start a break opens: a break not started from
// it holds Qt Quick no longer than a closed window would, though one is due in a minute.
TEST_F(WindowTest, WindowsBuiltForABreakByHandHoldNothing) {
    runtime.setIdleRelease(300);
    engine.start();
    overlay.prepareBriefly(engine, settings);
    ASSERT_TRUE(waitUntil([&] { return overlay.keptWindows().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !runtime.isLoaded(); }, 5000));
    EXPECT_TRUE(overlay.keptWindows().empty());
}

// A screen that went or moved between two breaks: the next break builds its windows for the
// screens there are now.
TEST_F(WindowTest, KeptBreakWindowsAreRebuiltAfterAScreenChange) {
    auto* native = QGuiApplication::platformNativeInterface();
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    auto get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
    auto set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
    if (get == nullptr || set == nullptr) GTEST_SKIP() << "the platform cannot change screens";
    const QJsonObject before = get(native);
    struct Restore {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] {
        set(before, native);
        QCoreApplication::processEvents();
    }};

    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    const auto old = overlay.windows();
    overlay.hide();
    settle();
    ASSERT_EQ(overlay.keptWindows().size(), 2u);

    // The right screen moves below the left one.
    QJsonObject moved = before;
    QJsonArray screens = moved.value(QStringLiteral("screens")).toArray();
    QJsonObject second = screens.at(1).toObject();
    second.insert(QStringLiteral("x"), 0);
    second.insert(QStringLiteral("y"), 1080);
    screens.replace(1, second);
    moved.insert(QStringLiteral("screens"), screens);
    set(moved, native);
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::screens()[1]->geometry(), QRect(0, 1080, 1280, 800));

    overlay.show(engine, settings);
    settle();
    auto windows = overlay.windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1]->geometry(), QRect(0, 1080, 1280, 800));
    EXPECT_EQ(runtime.liveViews(), 2);
    EXPECT_EQ(runtime.parkedViews(), 0) << "the old windows are gone";

    // One screen left.
    overlay.hide();
    settle();
    QJsonObject one = before;
    QJsonArray only;
    only.append(before.value(QStringLiteral("screens")).toArray().at(0));
    one.insert(QStringLiteral("screens"), only);
    set(one, native);
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    overlay.show(engine, settings);
    settle();
    windows = overlay.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->geometry(), left);
    EXPECT_TRUE(isPrimary(windows[0]));
    overlay.hide();
    settle();
    (void)old;
}

// The break picture is decoded once and kept while Qt Quick comes and goes between breaks;
// only picking another picture lets it go. Decoding runs on the image-loading thread.
TEST_F(WindowTest, TheBreakPictureOutlivesUnloadsUntilAnotherIsChosen) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("evening.png")).toStdString();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    configure([&](AppConfig& c) {
        c.backgroundKind = BreakBackgroundKind::image;
        c.customImagePath = path;
    });
    OverlayImageCache::clear();
    runtime.setIdleRelease(0);
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    const QImage decoded = OverlayImageCache::image(path);
    ASSERT_FALSE(decoded.isNull());
    overlay.hide();
    settle();
    settle();
    ASSERT_FALSE(runtime.isLoaded());

    // The file is gone, so only the kept picture can answer.
    std::filesystem::remove(path);
    EXPECT_TRUE(OverlayImageCache::canShow(path));
    EXPECT_EQ(OverlayImageCache::image(path).cacheKey(), decoded.cacheKey()) << "not decoded again";
    OverlayImageCache::clear();  // a new picture was chosen
    EXPECT_TRUE(OverlayImageCache::image(path).isNull());
    EXPECT_FALSE(OverlayImageCache::canShow(path));

    OverlayImageProvider provider;
    EXPECT_TRUE(provider.flags() & QQmlImageProviderBase::ForceAsynchronousImageLoading);
}

TEST_F(WindowTest, CardsSitInTheTopRightCornerOfThePointersScreen) {
    engine.focusRemaining = 30;
    headsUp.show(engine, settings);
    toast.show("eye", "眨眼提醒", "慢慢眨几次", 7);
    settle();
    QQuickView* card = headsUp.panel();
    ASSERT_NE(card, nullptr);
    // Placed by their outlines, whatever shadow margins the windows have.
    const auto outline = [](QQuickView* w) {
        return w->rootObject()->property("shapeRect").toRectF().toAlignedRect().translated(
            w->position());
    };
    EXPECT_EQ(outline(card).topRight(), QPoint(3200 - 28 - 1, 24));
    EXPECT_EQ(outline(card).width(), 372);
    // The toast 10 pixels below the card, their right edges in line.
    EXPECT_EQ(outline(toast.panel()).right(), outline(card).right());
    EXPECT_EQ(outline(toast.panel()).top(), outline(card).bottom() + 1 + 10);

    headsUp.show(engine, settings);
    EXPECT_EQ(headsUp.panel(), card);  // already shown
    headsUp.hide();
    EXPECT_FALSE(headsUp.isShown());
    headsUp.show(engine, settings);  // while the old card still fades
    EXPECT_NE(headsUp.panel(), nullptr);
}

TEST_F(WindowTest, CapsuleFollowsThePointerInsideTheScreen) {
    engine.focusRemaining = 10;
    QCursor::setPos(3195, 795);
    floating.show(engine, settings, true);
    settle();
    QQuickView* capsule = floating.panel();
    ASSERT_NE(capsule, nullptr);
    const QSize size = capsule->size();
    EXPECT_EQ(capsule->position(), QPoint(3200 - size.width() - 4, 800 - size.height() - 4));
    EXPECT_TRUE(capsule->flags().testFlag(Qt::WindowTransparentForInput));

    QCursor::setPos(2200, 300);
    advance(QtFloatingCountdownWindowController::followInterval);
    EXPECT_EQ(capsule->position(), QPoint(2218, 344 - size.height()));

    floating.hide();
    EXPECT_FALSE(floating.isFollowing());
    floating.show(engine, settings, false);
    settle();
    // At rest in the corner, lined up with the cards' visible edges.
    EXPECT_EQ(floating.panel()->position(), QPoint(3200 - size.width() - 28, 24));
    QCursor::setPos(300, 300);  // the resting capsule moves with the pointer's screen
    advance(QtFloatingCountdownWindowController::followInterval);
    EXPECT_EQ(floating.panel()->position(), QPoint(1920 - size.width() - 28, 24));
}

TEST_F(WindowTest, DimPulseFadesOutByItselfAndMayStartAgain) {
    dim.pulse();
    const auto first = dim.windows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]->geometry(), right);
    EXPECT_TRUE(first[0]->flags().testFlag(Qt::WindowTransparentForInput));
    dim.pulse();
    EXPECT_EQ(dim.windows(), first);  // ignored while up

    advance(2.9);
    EXPECT_TRUE(dim.isPulsing());
    advance(0.2);
    EXPECT_FALSE(dim.isPulsing());
    dim.pulse();  // during the fade-out: a new set
    EXPECT_EQ(dim.windows().size(), 2u);
    EXPECT_NE(dim.windows(), first);
}

TEST_F(WindowTest, ANewToastReplacesTheOldAndItsDismissal) {
    toast.show("eye", "眨眼提醒", "一", 7);
    QQuickView* first = toast.panel();
    advance(3);
    toast.show("figure.stand", "坐姿提醒", "二", 7);
    EXPECT_NE(toast.panel(), first);
    advance(4.5);  // the first toast's dismissal would have come now
    EXPECT_TRUE(toast.isShown());
    advance(3);
    EXPECT_FALSE(toast.isShown());
}

}  // namespace
}  // namespace davezor::testing
