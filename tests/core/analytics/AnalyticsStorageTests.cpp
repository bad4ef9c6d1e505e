/*
 * Exercises the analytics queue that AnalyticsStorage keeps on disk, using real files in a
 * temporary folder: order, file modes, batches in flight, recovery after a kill, damaged lines and
 * the size ceiling. A typical test appends events, looks at the raw file where its content
 * matters, then drains the queue and compares names; taking removes what it returns, so a second
 * take sees only the rest. The two fixtures give the storage different folders and ceilings. The
 * last tests check the line encoder and decoder without touching a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "analytics/AnalyticsStorage.h"

#include "analytics/AnalyticsTestSupport.h"
#include "config/DefaultsStore.h"

using namespace davezor;
using davezor::testing::TempFolder;

namespace {

AnalyticsEvent event(const std::string& name, TimePoint at = 1'780'000'000.25) {
    return AnalyticsEvent::make(name, "user_action", at);
}

// An event whose queue line, with its line feed, is exactly `bytes` long.
AnalyticsEvent eventOfLineSize(const std::string& name, std::size_t bytes) {
    AnalyticsEvent e = event(name);
    e.metadata = AnalyticsEvent::Metadata{{"pad", ""}};
    // Measured with an empty pad, so the key, the quotes and this event's own name are counted;
    // the 1 is the line feed. JSON does not escape 'x', so each one adds exactly one byte. `bytes`
    // must not be below this base, or the unsigned subtraction wraps round and the string
    // constructor throws.
    const std::size_t base = encodeQueueLine(e)->size() + 1;
    (*e.metadata)["pad"] = std::string(bytes - base, 'x');
    return e;
}

std::vector<std::string> names(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

std::string fileText(const std::string& path) {
    return readFile(path).value_or("<missing>");
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on. Earlier content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

int modeOf(const std::string& path) {
    struct stat st {};
    // A masked mode is never negative, so -1 for a missing path cannot match an expected mode.
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

struct StorageFixture : ::testing::Test {
    // Declaration order matters: the folder path is built from `temp` and the storage from the
    // path. Destruction runs the other way, so the storage is gone before its folder is removed.
    TempFolder temp;
    std::string folder = temp / "share/com.davezor.menubar/analytics";
    AnalyticsStorage storage{folder};
    std::string file = folder + "/events.jsonl";

    // Half-open range: (0, 3) appends e0, e1 and e2.
    void appendNamed(int from, int to) {
        for (int i = from; i < to; ++i) storage.append(event("e" + std::to_string(i)));
    }
};

TEST_F(StorageFixture, FirstAppendCreatesAPrivateFileWithOneLine) {
    // Checked before the first append, because constructing the storage already creates the
    // folder.
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(temp / "share"), 0700);  // folders it had to create are private too
    storage.append(event("a"));
    const std::string text = fileText(file);
    // Fatal on purpose: back() on an empty string would be undefined.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(modeOf(file), 0600);
}

TEST_F(StorageFixture, EventWithoutOptionalFieldsRoundTripsWithoutThoseKeys) {
    AnalyticsEvent plain = event("plain", 1'780'000'000.5);
    AnalyticsEvent full = event("full");
    full.duration = 12.4;
    full.metadata = AnalyticsEvent::Metadata{{"kind", "short"}};
    storage.append(plain);
    storage.append(full);
    const std::string text = fileText(file);
    const auto firstLine = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_FALSE(firstLine.contains("duration"));
    EXPECT_FALSE(firstLine.contains("metadata"));
    // Seconds since 2001-01-01, with the fraction.
    EXPECT_DOUBLE_EQ(firstLine["timestamp"].get<double>(), 1'780'000'000.5 - 978'307'200.0);
    EXPECT_EQ(storage.takeAll(), (std::vector<AnalyticsEvent>{plain, full}));
}

TEST_F(StorageFixture, TakeAllTakesFromTheFrontAndDeletesTheFileWhenEmptied) {
    EXPECT_TRUE(storage.takeAll(200).empty());
    EXPECT_FALSE(readFile(file));  // no file is created by looking

    // 250 events make one full take of 200 (e0 to e199) and a short one of 50 from e200, which
    // empties the queue and so deletes the file.
    appendNamed(0, 250);
    const auto first = storage.takeAll(200);
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(first.front().name, "e0");
    EXPECT_EQ(first.back().name, "e199");
    const auto rest = storage.takeAll(200);
    ASSERT_EQ(rest.size(), 50u);
    EXPECT_EQ(rest.front().name, "e200");
    EXPECT_FALSE(readFile(file));
}

TEST_F(StorageFixture, PrependPutsABatchBackBeforeNewerEvents) {
    appendNamed(0, 3);
    // Leaves e2 in the queue; "newer" goes behind it, and the batch must return ahead of both.
    const auto batch = storage.takeAll(2);
    storage.append(event("newer"));
    storage.prepend(batch);
    // An empty batch changes nothing.
    storage.prepend({});
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"e0", "e1", "e2", "newer"}));
}

TEST_F(StorageFixture, ABatchInFlightStaysOnDiskUntilTheServerHasIt) {
    appendNamed(0, 3);
    const auto batch = storage.takeBatch(2);
    ASSERT_EQ(names(batch), (std::vector<std::string>{"e0", "e1"}));
    // Unlike takeAll(), takeBatch() keeps a copy of what it hands out in a second file until
    // finishBatch() is called.
    EXPECT_EQ(names(decodeQueueFile(fileText(storage.inFlightURL()))), names(batch));
    storage.append(event("newer"));

    // Refused: back at the front, and the in-flight file is gone.
    storage.finishBatch(false, batch);
    EXPECT_FALSE(readFile(storage.inFlightURL()));
    // Asking for more than is queued returns what is there, here four events.
    const auto again = storage.takeBatch(200);
    EXPECT_EQ(names(again), (std::vector<std::string>{"e0", "e1", "e2", "newer"}));
    // Accepted: gone for good.
    storage.finishBatch(true, again);
    EXPECT_FALSE(readFile(storage.inFlightURL()));
    EXPECT_TRUE(storage.takeAll().empty());
}

TEST_F(StorageFixture, ABatchLeftInFlightByAKillGoesBackToTheFrontOnceAtStart) {
    appendNamed(0, 4);
    const auto batch = storage.takeBatch(2);
    // Now e0 and e1 are in flight, and e2, e3 and "after" are in the queue.
    storage.append(event("after"));
    {
        AnalyticsStorage restarted(folder);  // the process was killed mid-upload
        // Recovery happens in the constructor: the in-flight file is gone before any other call.
        EXPECT_FALSE(readFile(restarted.inFlightURL()));
        EXPECT_EQ(names(restarted.takeAll()),
                  (std::vector<std::string>{"e0", "e1", "e2", "e3", "after"}));
    }
    // Killed between writing the in-flight file and shortening the queue: the events are
    // there twice and come back once.
    appendNamed(0, 2);
    // Drains the queue to get the two events themselves, so that the same lines can be written to
    // both files below.
    const auto all = AnalyticsStorage(folder).takeAll();
    std::string text;
    for (const auto& e : all) text += *encodeQueueLine(e) + "\n";
    writeText(file, text);
    writeText(folder + "/events.inflight.jsonl", text);
    // Built only after both files are in place, since recovery runs at construction. Four lines
    // lie on disk, and two events come back.
    AnalyticsStorage restarted(folder);
    EXPECT_EQ(names(restarted.takeAll()), (std::vector<std::string>{"e0", "e1"}));
}

TEST_F(StorageFixture, UnreadableLinesAreSkippedAndDropOutAtTheNextRewrite) {
    appendNamed(0, 2);
    // Four bad lines: no JSON, an empty line, a missing category and a byte that is not valid
    // UTF-8. Each ends in a line feed, so e2 starts on a line of its own.
    std::ofstream(file, std::ios::app | std::ios::binary)
        << "not json\n\n{\"id\":\"x\",\"name\":\"no-category\",\"timestamp\":1}\n"
        << "{\"id\":\"x\",\"name\":\"bad-utf8\xff\",\"category\":\"c\",\"timestamp\":1}\n";
    appendNamed(2, 3);
    // Plain appends leave the garbage alone.
    EXPECT_NE(fileText(file).find("not json"), std::string::npos);

    const auto first = storage.takeAll(1);  // a partial take rewrites the file
    EXPECT_EQ(names(first), (std::vector<std::string>{"e0"}));
    EXPECT_EQ(fileText(file).find("not json"), std::string::npos);
    EXPECT_EQ(fileText(file).find("bad-utf8"), std::string::npos);
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"e1", "e2"}));
}

TEST_F(StorageFixture, ALineCutShortDoesNotSwallowTheNextAppend) {
    appendNamed(0, 1);
    // No line feed at the end, as after an interrupted write. If e1 were joined to this fragment,
    // the combined line would be unreadable and e1 lost with it.
    std::ofstream(file, std::ios::app | std::ios::binary) << "{\"id\":\"trunc";
    appendNamed(1, 2);
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"e0", "e1"}));
}

// The ceiling's rules on a small ceiling (the shipped 5 MiB one is exercised by the
// upload suite).
struct SmallCeilingFixture : ::testing::Test {
    TempFolder temp;
    AnalyticsStorage storage{temp.path(), 10'000};
    std::string file = temp / "events.jsonl";
};

TEST_F(SmallCeilingFixture, CrossingTheCeilingDropsTheOldestQuarterFirst) {
    // 4 events in 9,890 bytes; a 150-byte line would cross 10,000.
    storage.append(eventOfLineSize("big0", 9'290));
    for (int i = 1; i < 4; ++i) storage.append(eventOfLineSize("s" + std::to_string(i), 200));
    // 9,890 + 150 = 10,040 bytes. One event of four goes, the oldest, which leaves 600 bytes
    // before the new line is added.
    storage.append(eventOfLineSize("new", 150));
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"s1", "s2", "s3", "new"}));
}

TEST_F(SmallCeilingFixture, ALineThatExactlyReachesTheCeilingIsNoTrim) {
    for (int i = 0; i < 4; ++i) storage.append(eventOfLineSize("e" + std::to_string(i), 2'000));
    // 5 × 2,000 is exactly 10,000: only going over the ceiling trims, not reaching it.
    storage.append(eventOfLineSize("fits", 2'000));
    EXPECT_EQ(storage.takeAll().size(), 5u);
}

TEST_F(SmallCeilingFixture, TrimKeepsTheNewestThreeQuarters) {
    for (int i = 0; i < 9; ++i) storage.append(eventOfLineSize("e" + std::to_string(i), 1'100));
    storage.append(eventOfLineSize("new", 1'100));  // 10 lines would be 11,000 bytes
    // Three quarters of nine is 6.75, and six old events stay: e0, e1 and e2 go.
    EXPECT_EQ(names(storage.takeAll()),
              (std::vector<std::string>{"e3", "e4", "e5", "e6", "e7", "e8", "new"}));
}

TEST_F(SmallCeilingFixture, ASingleHugeEventIsNeverTrimmed) {
    // Over the ceiling by itself. It must survive both its own append and the next one, or an
    // oversized event could never be delivered.
    storage.append(eventOfLineSize("huge", 12'000));
    storage.append(event("next"));
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"huge", "next"}));
}

TEST_F(SmallCeilingFixture, AFileOfOnlyGarbageOverTheCeilingIsDropped) {
    // 10,001 bytes without one readable event, so there is no oldest event to drop; the small size
    // afterwards shows that the garbage itself went.
    writeText(file, std::string(10'000, 'g') + "\n");
    storage.append(event("after"));
    EXPECT_LT(fileText(file).size(), 1000u);
    EXPECT_EQ(names(storage.takeAll()), (std::vector<std::string>{"after"}));
}

TEST(QueueLine, ReadingRequiresTheFourFieldsAndTheirTypes) {
    struct Case {
        const char* line;
        bool readable;
    };
    // Null optional fields and unknown keys are accepted. A missing or wrongly typed field, a
    // metadata value that is not a string, a number too large for a double, a non-object and an
    // empty line are refused.
    const Case cases[] = {
        {R"({"id":"A","name":"n","category":"c","timestamp":1.5})", true},
        {R"({"id":"A","name":"n","category":"c","timestamp":1,"duration":null,"metadata":null})",
         true},
        {R"({"id":"A","name":"n","category":"c","timestamp":1,"extra":[1,2]})", true},
        {R"({"id":"A","name":"n","category":"c"})", false},
        {R"({"id":"A","name":"n","category":"c","timestamp":"2026-01-01"})", false},
        {R"({"id":1,"name":"n","category":"c","timestamp":1})", false},
        {R"({"id":"A","name":"n","category":"c","timestamp":1,"duration":"12"})", false},
        {R"({"id":"A","name":"n","category":"c","timestamp":1,"metadata":{"k":1}})", false},
        {R"({"id":"A","name":"n","category":"c","timestamp":1e999})", false},
        {R"([1,2,3])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeQueueLine(c.line).has_value(), c.readable) << c.line;
    }
}

TEST(QueueLine, EventsWithNonFiniteNumbersAreNotWritten) {
    AnalyticsEvent e = AnalyticsEvent::make("n", "c", 1.0);
    // JSON has no NaN, and nlohmann::json would write null in its place, which reads back as a
    // valid line without the value; the encoder returns nothing instead.
    e.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encodeQueueLine(e));
}

}  // namespace
