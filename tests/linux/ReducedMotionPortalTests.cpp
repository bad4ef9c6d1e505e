/*
 * Tests how PortalReducedMotion and PortalHighContrast turn desktop settings into yes-or-no
 * answers. The bus tests put StandInPortal on a private D-Bus daemon, let a source read its first
 * value there, then send change signals and compare the answers collected in heard. The value
 * tests call the static conversion functions directly, where an empty optional means the setting
 * gives no answer.
 */
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "ProbeSupport.h"
#include "platform/linux/portal/PortalReducedMotion.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::settle;
using probes_test::waitFor;

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
// The sense is opposite to the answer: true here means motion is not reduced.
const QString animations = QStringLiteral("enable-animations");

// A settings portal on a private bus that knows the settings in `values` (keyed
// "namespace key") and answers Read for others with an error, as real portals do.
struct StandInPortal {
    // The handler captures this, so the object must stay where it was built. Serving begins in the
    // body, once both client and values exist.
    StandInPortal(const QString& address, QMap<QString, QVariant> known)
        : client(address, QStringLiteral("portal")), values(std::move(known)) {
        client.serve(portal, portalPath, [this](const QDBusMessage& m, const QDBusConnection& c) {
            if (m.member() != QStringLiteral("Read")) return false;
            // Missing arguments become empty strings here, so such a call ends in the error reply
            // instead of failing.
            const QString which = m.arguments().value(0).toString() + QLatin1Char(' ') +
                                  m.arguments().value(1).toString();
            if (!values.contains(which)) {
                c.send(m.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                          QStringLiteral("no such setting")));
            } else {
                // Read's reply carries a variant inside a variant, whereas announce() wraps its
                // value once, so a source has to unwrap both depths.
                const QVariant inner = QVariant::fromValue(QDBusVariant(values[which]));
                c.send(m.createReply(QVariant::fromValue(QDBusVariant(inner))));
            }
            return true;
        });
    }
    // Broadcasts a change without touching values, so a later Read would still return the old one.
    void announce(const QString& nameSpace, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        client.bus().send(signal);
    }

    BusClient client;
    QMap<QString, QVariant> values;
};

class ReducedMotionPortal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    probes_test::PrivateBus bus_;
    std::vector<bool> heard;
};

TEST_F(ReducedMotionPortal, GnomeSwitchIsReadThenFollowed) {
    // One setting is known, so a Read of anything else gets NotFound. enable-animations is false,
    // hence the first answer is true.
    StandInPortal standIn(bus_.address(), {{gnome + QStringLiteral(" ") + animations, false}});
    BusClient app(bus_.address(), QStringLiteral("app"));
    PortalReducedMotion source(app.bus(), [this](bool r) { heard.push_back(r); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{true});

    standIn.announce(gnome, animations, true);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_FALSE(heard.back());
    // Other settings say nothing; the same answer again is not news.
    standIn.announce(gnome, QStringLiteral("color-scheme"), QStringLiteral("prefer-dark"));
    standIn.announce(gnome, animations, true);
    standIn.announce(QStringLiteral("org.freedesktop.appearance"),
                     QStringLiteral("reduced-motion"), 1u);
    // Signals from one sender arrive in order, so once the reduced-motion one is heard the two
    // before it have been handled. Had the repeated one added an entry, the third would be false
    // and the next check would fail.
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3; }));
    EXPECT_TRUE(heard.back());
    settle(100);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ReducedMotionPortal, PlasmaFileSpeaksWithoutAPortal) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("kdeglobals"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two groups disagree: 1 under [General] would mean motion is not reduced, 0 under [KDE]
    // means it is. The expected true shows that [KDE] is the one read.
    file.write("[General]\nAnimationDurationFactor=1\n[KDE]\nAnimationDurationFactor=0\n");
    file.close();
    BusClient app(bus_.address(), QStringLiteral("app"));
    PortalReducedMotion source(app.bus(), [this](bool r) { heard.push_back(r); }, path);
    // There is no waiting here: the answer from the file has to arrive before the constructor
    // returns.
    EXPECT_EQ(heard, std::vector<bool>{true});
    // The missing portal takes nothing back.
    settle(300);
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(ReducedMotionValue, EachSettingInItsOwnTerms) {
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
    const QString factor = QStringLiteral("AnimationDurationFactor");
    struct Case {
        QString nameSpace, key;
        QVariant value;
        std::optional<bool> reduced;
    };
    // Types matter as well as values: the text "false" in place of GNOME's boolean gives no
    // answer. KDE's factor is accepted as text or as a number: "0" and 0.0 give true, "0.5" gives
    // false, and "fast" is not a number and gives nothing.
    const std::vector<Case> cases{
        {gnome, animations, false, true},
        {gnome, animations, true, false},
        {gnome, animations, QStringLiteral("false"), std::nullopt},
        {appearance, QStringLiteral("reduced-motion"), 1u, true},
        {appearance, QStringLiteral("reduced-motion"), 0u, false},
        {kde, factor, QStringLiteral("0"), true},
        {kde, factor, QStringLiteral("0.5"), false},
        {kde, factor, 0.0, true},
        {kde, factor, QStringLiteral("fast"), std::nullopt},
        {appearance, QStringLiteral("color-scheme"), 1u, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.nameSpace + QLatin1Char(' ') + c.key + QLatin1Char('=') +
                      c.value.toString()).toStdString());
        EXPECT_EQ(PortalReducedMotion::reducedBy(c.nameSpace, c.key, c.value), c.reduced);
    }
    // This is the double wrapping of a Read reply. Both layers come off to reach false, so
    // animations are off and motion is reduced.
    const QVariant twice =
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(false)))));
    EXPECT_EQ(PortalReducedMotion::reducedBy(gnome, animations, twice), true);
}

TEST(ReducedMotionValue, KdeGlobalsOnlyItsKdeGroupCounts) {
    EXPECT_EQ(PortalReducedMotion::reducedByKdeGlobals(
                  QStringLiteral("[KDE]\nAnimationDurationFactor=0\n")),
              true);
    EXPECT_EQ(PortalReducedMotion::reducedByKdeGlobals(
                  QStringLiteral("[KDE]\nAnimationDurationFactor=0.25\n")),
              false);
    // A zero in another group does not count, and a [KDE] group without the key gives no answer
    // rather than false.
    EXPECT_EQ(PortalReducedMotion::reducedByKdeGlobals(
                  QStringLiteral("[General]\nAnimationDurationFactor=0\n[KDE]\nSingleClick=false\n")),
              std::nullopt);
}

}  // namespace

namespace {

// Unlike the animations switch, GNOME's high-contrast key has the same sense as the answer: true
// is heard as true.
TEST_F(ReducedMotionPortal, HighContrastFromGnomeThenThePortalsOwnKey) {
    const QString a11y = QStringLiteral("org.gnome.desktop.a11y.interface");
    const QString key = QStringLiteral("high-contrast");
    StandInPortal standIn(bus_.address(), {{a11y + QStringLiteral(" ") + key, true}});
    BusClient app(bus_.address(), QStringLiteral("app"));
    PortalHighContrast source(app.bus(), [this](bool h) { heard.push_back(h); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{true});
    standIn.announce(a11y, key, false);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_FALSE(heard.back());
    // Reduced motion is another flag: it says nothing here.
    standIn.announce(gnome, animations, false);
    // GNOME's key last said false, yet a contrast of 1 is expected to turn the answer to true.
    standIn.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"), 1u);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3; }));
    EXPECT_TRUE(heard.back());
}

TEST(HighContrastValue, EachSettingInItsOwnTerms) {
    const QString appearance = QStringLiteral("org.freedesktop.appearance");
    const QString a11y = QStringLiteral("org.gnome.desktop.a11y.interface");
    const QString general = QStringLiteral("org.kde.kdeglobals.General");
    struct Case {
        QString nameSpace, key;
        QVariant value;
        std::optional<bool> high;
    };
    // The contrast value must be unsigned: 1u gives true but a signed 1 gives no answer. A KDE
    // colour scheme is judged by its name, with or without spaces, and BreezeDark is a definite
    // false, not a missing answer.
    const std::vector<Case> cases{
        {appearance, QStringLiteral("contrast"), 1u, true},
        {appearance, QStringLiteral("contrast"), 0u, false},
        {appearance, QStringLiteral("contrast"), 1, std::nullopt},
        {a11y, QStringLiteral("high-contrast"), true, true},
        {a11y, QStringLiteral("high-contrast"), false, false},
        {general, QStringLiteral("ColorScheme"), QStringLiteral("BreezeHighContrast"), true},
        {general, QStringLiteral("ColorScheme"), QStringLiteral("Breeze High Contrast"), true},
        {general, QStringLiteral("ColorScheme"), QStringLiteral("BreezeDark"), false},
        {appearance, QStringLiteral("reduced-motion"), 1u, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (c.nameSpace + QLatin1Char(' ') + c.key + QLatin1Char('=') + c.value.toString())
                .toStdString());
        EXPECT_EQ(PortalHighContrast::highBy(c.nameSpace, c.key, c.value), c.high);
    }
    // Here [General] is the group that counts, the reverse of the animation factor: the
    // high-contrast name under [KDE] is ignored and BreezeLight gives false.
    EXPECT_EQ(PortalHighContrast::highByKdeGlobals(
                  QStringLiteral("[KDE]\nColorScheme=BreezeHighContrast\n[General]\n"
                                 "ColorScheme=BreezeLight\n")),
              false);
    EXPECT_EQ(PortalHighContrast::highByKdeGlobals(
                  QStringLiteral("[General]\nColorScheme=BreezeHighContrast\n")),
              true);
    EXPECT_EQ(PortalHighContrast::highByKdeGlobals(QStringLiteral("[General]\nName=x\n")),
              std::nullopt);
}

}  // namespace
