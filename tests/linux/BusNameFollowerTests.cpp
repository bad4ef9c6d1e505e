#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <vector>

#include "ProbeSupport.h"
#include "platform/linux/dbus/BusNameFollower.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::waitFor;

namespace {

const QString followed = QStringLiteral("org.example.Followed");

class BusNameFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    QString address() const { return bus_.address(); }

    // What the handler heard, in order.
    struct Heard {
        QString name, owner;
        bool operator==(const Heard&) const = default;
    };
    BusNameFollower::Handler record() {
        return [this](const QString& name, const QString& owner) {
            heard.push_back({name, owner});
        };
    }
    // The last owner the handler heard for `name`; nullopt when it heard none.
    std::optional<QString> last(const QString& name) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it) {
            if (it->name == name) return it->owner;
        }
        return std::nullopt;
    }

    probes_test::PrivateBus bus_;
    std::vector<Heard> heard;
};

// The owner heard is the bus's own, whenever the name comes or goes around the start: the
// first question and the changes never leave an older answer last.
TEST_F(BusNameFollowerTest, TheOwnerHeardIsTheBussWhenTheNameComesBeforeDuringOrAfterTheStart) {
    enum class When { before, during, after, comesAndGoesDuring };
    for (When when : {When::before, When::during, When::after, When::comesAndGoesDuring}) {
        SCOPED_TRACE(static_cast<int>(when));
        heard.clear();
        BusClient service(address(), QStringLiteral("service-%1").arg(static_cast<int>(when)));
        const QString unique = service.bus().baseService();
        if (when == When::before) {
            ASSERT_TRUE(service.bus().registerService(followed));
        }
        BusClient watcher(address(), QStringLiteral("watcher-%1").arg(static_cast<int>(when)));
        BusNameFollower follower(watcher.bus(), followed, record());
        // Nothing has been read from the bus yet: these land between the watch and the answer.
        if (when == When::during || when == When::comesAndGoesDuring) {
            ASSERT_TRUE(service.bus().registerService(followed));
        }
        if (when == When::comesAndGoesDuring) {
            ASSERT_TRUE(service.bus().unregisterService(followed));
        }
        const QString expected = when == When::before || when == When::during ? unique : QString();
        ASSERT_TRUE(waitFor([&] { return follower.owner(followed).has_value(); }));
        EXPECT_TRUE(waitFor([&] { return last(followed) == expected; }))
            << "heard " << last(followed).value_or(QStringLiteral("nothing")).toStdString();
        EXPECT_EQ(follower.owner(followed), expected);

        if (when == When::after) {
            ASSERT_TRUE(service.bus().registerService(followed));
            EXPECT_TRUE(waitFor([&] { return last(followed) == unique; }));
        }
        service.bus().unregisterService(followed);
        EXPECT_TRUE(waitFor([&] { return last(followed) == QString(); })) << "vanished";
        EXPECT_EQ(follower.owner(followed), QString());
        // Told once per change: the first answer and the changes, no answer twice.
        for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << i;
    }
}

TEST_F(BusNameFollowerTest, ANameThatChangesHandsIsFollowedToItsNewOwner) {
    BusClient first(address(), QStringLiteral("first"));
    BusClient second(address(), QStringLiteral("second"));
    ASSERT_TRUE(first.bus().registerService(followed));
    BusClient watcher(address(), QStringLiteral("watcher"));
    BusNameFollower follower(watcher.bus(), followed, record());
    ASSERT_TRUE(waitFor([&] { return last(followed) == first.bus().baseService(); }));
    // The second waits in the queue and takes the name when the first lets it go.
    const auto queued =
        second.bus().interface()->registerService(followed, QDBusConnectionInterface::QueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    ASSERT_TRUE(queued.isValid());
    ASSERT_EQ(queued.value(), QDBusConnectionInterface::ServiceQueued);
    first.bus().unregisterService(followed);
    EXPECT_TRUE(waitFor([&] { return last(followed) == second.bus().baseService(); }));
    EXPECT_EQ(follower.owner(followed), second.bus().baseService());
    EXPECT_EQ(heard.size(), 2u) << "no vanishing between the two owners";
}

// Every name with a prefix: those there before the start and those that come later, each
// until it leaves; names without the prefix are not heard of.
TEST_F(BusNameFollowerTest, APrefixFollowsEveryNameThatStartsWithIt) {
    const QString prefix = QStringLiteral("org.example.Player.");
    BusClient early(address(), QStringLiteral("early"));
    ASSERT_TRUE(early.bus().registerService(prefix + "early"));
    BusClient other(address(), QStringLiteral("other"));
    ASSERT_TRUE(other.bus().registerService(QStringLiteral("org.example.Other")));
    BusClient watcher(address(), QStringLiteral("watcher"));
    BusNameFollower follower(watcher.bus(), prefix, record(), BusNameFollower::Match::prefix);
    ASSERT_TRUE(waitFor([&] { return last(prefix + "early") == early.bus().baseService(); }));

    BusClient late(address(), QStringLiteral("late"));
    ASSERT_TRUE(late.bus().registerService(prefix + "late"));
    EXPECT_TRUE(waitFor([&] { return last(prefix + "late") == late.bus().baseService(); }));
    early.close();
    EXPECT_TRUE(waitFor([&] { return last(prefix + "early") == QString(); }));
    EXPECT_EQ(follower.owner(prefix + "early"), std::nullopt) << "forgotten once gone";
    EXPECT_EQ(follower.owner(prefix + "late"), late.bus().baseService());
    for (const Heard& h : heard) EXPECT_TRUE(h.name.startsWith(prefix)) << h.name.toStdString();
}

}  // namespace
