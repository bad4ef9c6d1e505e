#include <gtest/gtest.h>

#include <QDBusVariant>
#include <vector>

#include "ProbeSupport.h"
#include "platform/linux/portal/PortalColorScheme.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::settle;
using probes_test::waitFor;

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A settings portal on a private bus: Read answers the scheme wrapped as older portals do
// (a variant in a variant); `announce` sends SettingChanged from any connection.
struct StandInPortal {
    StandInPortal(const QString& address, unsigned initially)
        : client(address, QStringLiteral("portal")), scheme(initially) {
        client.serve(portal, portalPath, [this](const QDBusMessage& m, const QDBusConnection& c) {
            if (m.member() != QStringLiteral("Read")) return false;
            ++reads;
            // Together with the wrapping in the reply this makes two layers: a scheme of 1 goes
            // out as a variant holding a variant holding the unsigned 1.
            const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(scheme)));
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(inner))));
            return true;
        });
    }
    static void announce(BusClient& from, const QString& nameSpace, const QString& key,
                         const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        // Wrapped only once, unlike the answer to Read, so the source has to cope with both
        // depths.
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        from.bus().send(signal);
    }

    BusClient client;
    // Read when a call is answered; announce leaves it as it is, so a signal can carry another
    // value than Read would give.
    unsigned scheme;
    int reads = 0;
};

class ColorSchemePortal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    probes_test::PrivateBus bus_;
    std::vector<unsigned> heard;
};

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

TEST_F(ColorSchemePortal, ReadsThePreferenceThenFollowsItsChanges) {
    StandInPortal standIn(bus_.address(), 1);
    BusClient app(bus_.address(), QStringLiteral("app"));
    PortalColorScheme source(app.bus(), [this](unsigned s) { heard.push_back(s); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    // Comparing the whole vector also catches a first value reported twice.
    EXPECT_EQ(heard, std::vector<unsigned>{1});
    EXPECT_EQ(standIn.reads, 1);

    StandInPortal::announce(standIn.client, appearance, colorScheme, 2u);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.back(), 2u);
    // Other settings of the portal are not the scheme.
    StandInPortal::announce(standIn.client, appearance, QStringLiteral("accent-color"), 1u);
    StandInPortal::announce(standIn.client, QStringLiteral("org.gnome.desktop.interface"),
                            colorScheme, 1u);
    // Messages from one sender arrive in order, so once this 0 is heard the two signals before it
    // have been handled. Had one been taken for the scheme, the third entry would be 1 instead of
    // 0.
    StandInPortal::announce(standIn.client, appearance, colorScheme, 0u);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.back(), 0u);
}

TEST_F(ColorSchemePortal, OnlyThePortalItselfIsHeard) {
    StandInPortal standIn(bus_.address(), 2);
    BusClient app(bus_.address(), QStringLiteral("app"));
    BusClient other(bus_.address(), QStringLiteral("other"));
    PortalColorScheme source(app.bus(), [this](unsigned s) { heard.push_back(s); });
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    // Another program sending the portal's signal is not the portal.
    StandInPortal::announce(other, appearance, colorScheme, 1u);
    StandInPortal::announce(standIn.client, appearance, colorScheme, 0u);
    ASSERT_TRUE(waitFor([&] { return heard.size() >= 2; }));
    // Signals of two senders have no fixed order between them, so a foreign 1 could still come
    // after the portal's 0; this gives it time to show up.
    settle(100);
    EXPECT_EQ(heard, (std::vector<unsigned>{2, 0}));
}

TEST_F(ColorSchemePortal, NoPortalReportsNothing) {
    BusClient app(bus_.address(), QStringLiteral("app"));
    PortalColorScheme source(app.bus(), [this](unsigned s) { heard.push_back(s); });
    settle(300);
    EXPECT_TRUE(heard.empty());
}

TEST(PortalSchemeValue, UnwrapsVariantsAndRefusesOtherTypes) {
    const QVariant twice =
        QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    EXPECT_EQ(PortalColorScheme::schemeOf(twice), 1u);
    EXPECT_EQ(PortalColorScheme::schemeOf(QVariant(2u)), 2u);
    // A text or an empty variant gives 0, the value the portal uses for no preference.
    EXPECT_EQ(PortalColorScheme::schemeOf(QVariant(QStringLiteral("dark"))), 0u);
    EXPECT_EQ(PortalColorScheme::schemeOf(QVariant()), 0u);
}

}  // namespace
