// The chat's list model: order whatever the arrival order, duplicates, unreadable times, and the
// model contract (QAbstractItemModelTester attached before any row, inserts only, no resets).
#include "messaging/chat/MessageListModel.h"
#include "messaging/chat/MessageTime.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using quorrel::chat::MessageListModel;
using quorrel::chat::ReadMessageDateTime;
using quorrel::chat::WallClockTime;

namespace {

// Creates the Qt application object once per process. A later call finds the existing instance and
// does nothing, so every test can ask for it whatever the order in which the tests run. The object
// is never deleted and lasts until the process ends.
void EnsureApplication()
{
    // Static because QCoreApplication keeps a reference to argc and uses argv for as long as it
    // lives, which is beyond the end of this function.
    static int argc = 1;
    static char name[] = "chat-model-tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
}

// Builds a stored message whose text and sender id are derived from the arguments: id "a1" from
// "Ana" gives the text "texto a1" and the sender id "uid-Ana". The id is set afterwards because
// the constructor does not take one.
std::shared_ptr<const Message> Record(const std::string& id, const std::string& dateTime,
                                      const std::string& sender = "Ana", const std::string& type = "text")
{
    auto message = std::make_shared<Message>("texto " + id, "uid-" + sender, sender, dateTime, "chat1", type);
    message->id = id;
    return message;
}

// What the chat screen does for each delivered message: the day check, then the item.
void Show(MessageListModel& model, const std::shared_ptr<const Message>& message, const QDate& today)
{
    // Has to come before the day check: a repeated message with another date would otherwise leave
    // a separator with nothing under it.
    if (model.HasMessage(message->id))
        return;
    const auto reading = ReadMessageDateTime(message->dateTime);
    // A time that cannot be read has no day, so no separator is added, but the message itself
    // still goes into the model below.
    if (reading.value && !model.HasDay(reading.value->date)) {
        MessageDayUI day;
        day.SetText(reading.value->date == today ? QStringLiteral("Hoy") : reading.value->dayText());
        day.SetDateTime(*reading.value);
        model.AddDay(day);
    }
    MessageUI item;
    item.SetMessage(message);
    model.AddMessage(std::move(item));
}

// One line per row: "== label" for a separator, "id time" for a message.
std::vector<std::string> Rows(const MessageListModel& model)
{
    std::vector<std::string> rows;
    // Reads through index() and the roles, as a view does, so a comparison covers what data()
    // returns as well as the order of the rows.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (index.data(MessageListModel::KindRole).toInt() == MessageListModel::DaySeparator)
            rows.push_back("== " + index.data(MessageListModel::TextRole).toString().toStdString());
        else
            rows.push_back(index.data(MessageListModel::MessageIdRole).toString().toStdString() + " "
                           + index.data(MessageListModel::TimeRole).toString().toStdString());
    }
    return rows;
}

class MessageListModelTest : public testing::Test {
protected:
    MessageListModelTest() { EnsureApplication(); }

    // Declared before the tester, which takes its address: members are built in this order and
    // destroyed in reverse, so the tester never outlives the model it watches.
    MessageListModel model;
    // Attached before any row, as every model of the app should be.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    // A fixed day instead of the clock's, so that the "Hoy" label falls on the same messages
    // whenever the tests run.
    const QDate today{2026, 12, 24};
};

TEST_F(MessageListModelTest, ThreeDaysReadTheSameInEveryArrivalOrder)
{
    // Days 22, 23 and today; "b1" and "b2" share a time (b1 arrives first in every order below),
    // "c0" is at midnight and belongs to its own day.
    const std::vector<std::shared_ptr<const Message>> corpus = {
        Record("a1", "22/12/2026 09:15:00"), Record("a2", "22/12/2026 23:59:59"), Record("b1", "23/12/2026 12:00:00"),
        Record("b2", "23/12/2026 12:00:00"), Record("b3", "23/12/2026 18:30:00"), Record("c0", "24/12/2026 00:00:00"),
        Record("c1", "24/12/2026 08:05:00"),
    };
    const std::vector<std::string> expected = {
        "== 22/12/2026", "a1 09:15", "a2 23:59", "== 23/12/2026", "b1 12:00",
        "b2 12:00",      "b3 18:30", "== Hoy",   "c0 00:00",      "c1 08:05",
    };
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 shuffler(20261224);
    for (int round = 0; round < 40; ++round) {
        auto order = corpus;
        std::shuffle(order.begin(), order.end(), shuffler);
        // Equal times keep their arrival order: make b1 arrive before b2 in this round.
        auto b1 = std::find(order.begin(), order.end(), corpus[2]);
        // Swapping just these two puts b1 first and leaves the other five messages where the
        // shuffle placed them.
        auto b2 = std::find(order.begin(), order.end(), corpus[3]);
        if (b2 < b1)
            std::iter_swap(b1, b2);
        // The same model serves all 40 rounds. An id left behind here would make Show skip that
        // message in the next round, and a day left behind would lose its separator, so the
        // comparison checks Clear too.
        model.Clear();
        for (const auto& message : order)
            Show(model, message, today);
        ASSERT_EQ(Rows(model), expected) << "round " << round;
    }
}

TEST_F(MessageListModelTest, ThousandsOfRowsInRandomOrderAcrossManyBlocks)
{
    // Times drawn from a few thousand minutes over ten days, so many are equal.
    std::mt19937 random(2412);
    // Ten days hold 10 * 24 * 60 = 14400 minutes, numbered from 0 at midnight on 10 December.
    // Minute 1500, for example, is 1440 + 60, which is 11/12/2026 01:00:00.
    std::uniform_int_distribution<int> minute(0, 10 * 24 * 60 - 1);
    std::vector<std::pair<int, std::string>> sent; // minute, id; in arrival order
    for (int i = 0; i < 3000; ++i) {
        const int at = minute(random);
        const QDateTime when = QDateTime(QDate(2026, 12, 10), QTime(0, 0)).addSecs(at * 60LL);
        const std::string id = "m" + std::to_string(i);
        sent.emplace_back(at, id);
        Show(model, Record(id, when.toString("dd/MM/yyyy HH:mm:ss").toStdString()), today);
    }
    auto expected = sent;
    // The reference order. Only the minutes are compared, and the stable sort leaves equal ones in
    // the order they were sent, which is the rule the model has to follow.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> messages;
    int separators = 0;
    int lastDay = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        // messageAt gives null for a separator's row, which is how the loop tells the two kinds
        // apart. For a message, RowOf must lead back to the very row it was read from.
        if (const MessageUI* item = model.messageAt(row)) {
            ASSERT_EQ(model.RowOf(item->id()), row);
            messages.push_back(item->id());
            continue;
        }
        // A separator: its day follows the last one and its first message is of that day.
        const int day = static_cast<int>(QDate(2026, 12, 10).daysTo(model.dayAt(row)->GetDateTime().date));
        // Strictly greater, so a second separator for the same day fails as well as one out of
        // order. Starting from -1 lets day 0 pass.
        EXPECT_GT(day, lastDay);
        lastDay = day;
        ++separators;
        // Stops the test before the next line dereferences the result, and rejects a separator
        // that is last or directly followed by another.
        ASSERT_NE(model.messageAt(row + 1), nullptr);
        EXPECT_EQ(model.messageAt(row + 1)->GetMessageDateTime()->date, model.dayAt(row)->GetDateTime().date);
    }
    EXPECT_EQ(separators, 10);
    // An assertion, because the loop below indexes both lists by the same position.
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(messages[i], expected[i].second) << "row of message " << i;
}

TEST_F(MessageListModelTest, EqualTimesKeepArrivalOrder)
{
    // The ids arrive in reverse alphabetical order, so a model that broke ties by id would give a
    // different result.
    for (const std::string id : {"z", "m", "a"})
        Show(model, Record(id, "23/12/2026 12:00:00"), today);
    // Arrives last but is one second earlier, so it must go above the three equal ones and
    // directly under the separator.
    Show(model, Record("early", "23/12/2026 11:59:59"), today);
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"== 23/12/2026", "early 11:59", "z 12:00", "m 12:00", "a 12:00"}));
}

TEST_F(MessageListModelTest, ADuplicateIdChangesNothing)
{
    Show(model, Record("m1", "23/12/2026 12:00:00"), today);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    MessageUI again;
    // Differs from the first in day and sender, so any trace of it would show. It goes straight to
    // AddMessage, since Show would stop it at its own HasMessage check and the model's refusal
    // would go untested.
    again.SetMessage(Record("m1", "20/12/2026 08:00:00", "Otra"));
    EXPECT_FALSE(model.AddMessage(std::move(again)));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"== 23/12/2026", "m1 12:00"}));
    EXPECT_EQ(model.FindMessage("m1")->Sender, "Ana");
}

// One's own message shows as sending; once listed it is marked sent in its row, and a failed send
// takes its row away, with its day's separator when nothing else is under it.
TEST_F(MessageListModelTest, AMessageShownAsSendingIsMarkedSentInPlaceOrTakenAway)
{
    Show(model, Record("m1", "23/12/2026 12:00:00"), today);
    // Adds an own message in the sending state, with its day's separator if needed. The time must
    // be readable, as the reading is used unchecked, and the separator says "Hoy" whatever the day
    // is.
    const auto showSending = [&](const std::string& id, const std::string& dateTime) {
        const auto reading = ReadMessageDateTime(dateTime);
        if (!model.HasDay(reading.value->date)) {
            MessageDayUI day;
            day.SetText(QStringLiteral("Hoy"));
            day.SetDateTime(*reading.value);
            model.AddDay(day);
        }
        MessageUI item;
        item.SetMessage(Record(id, dateTime, "Bea"));
        item.own = true;
        item.sending = true;
        model.AddMessage(std::move(item));
    };
    const auto sending = [&](const std::string& id) {
        return model.index(model.RowOf(id)).data(MessageListModel::SendingRole).toBool();
    };
    showSending("s1", "24/12/2026 10:00:00");
    showSending("s2", "24/12/2026 10:00:05");
    EXPECT_TRUE(sending("s1"));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"== 23/12/2026", "m1 12:00", "== Hoy", "s1 10:00", "s2 10:00"}));

    // Attached after the rows are in, so it counts just the change made by MarkSent.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.MarkSent(Record("s1", "24/12/2026 10:00:00", "Bea")));
    EXPECT_FALSE(sending("s1"));
    EXPECT_TRUE(model.FindMessage("s1")->own);
    EXPECT_EQ(changed.count(), 1);
    // The first call ended the sending state, so there is nothing left to mark. m1, below, was
    // never added as sending and is refused too.
    EXPECT_FALSE(model.MarkSent(Record("s1", "24/12/2026 10:00:00", "Bea"))) << "sent twice";
    EXPECT_FALSE(model.MarkSent(Record("m1", "23/12/2026 12:00:00"))) << "not one's own sending";

    EXPECT_FALSE(model.RemoveSending("s1")) << "already sent";
    // The separator of the 24th stays because s1 is still under it.
    EXPECT_TRUE(model.RemoveSending("s2"));
    EXPECT_FALSE(model.HasMessage("s2"));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"== 23/12/2026", "m1 12:00", "== Hoy", "s1 10:00"}));

    // s3 is the only message of the 25th, so removing it must take two rows away. The day must
    // also be forgotten, or the next message of that day would get no separator.
    showSending("s3", "25/12/2026 09:00:00");
    EXPECT_TRUE(model.RemoveSending("s3"));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"== 23/12/2026", "m1 12:00", "== Hoy", "s1 10:00"}));
    EXPECT_FALSE(model.HasDay(QDate(2026, 12, 25)));

    // Across many blocks: every row left is still found where it stands.
    std::vector<std::string> ids;
    // One second apart from 11:00:00 to 11:24:59, all on the 24th, so the 1500 messages add no
    // separator.
    for (int i = 0; i < 1500; ++i) {
        ids.push_back("b" + std::to_string(i));
        showSending(
            ids.back(),
            QDateTime(QDate(2026, 12, 24), QTime(11, 0)).addSecs(i).toString("dd/MM/yyyy HH:mm:ss").toStdString());
    }
    std::mt19937 random(7);
    std::shuffle(ids.begin(), ids.end(), random);
    for (std::size_t i = 0; i < 900; ++i)
        ASSERT_TRUE(model.RemoveSending(ids[i]));
    // The four rows are two separators, m1 and s1. Of the 1500 messages added, 900 were removed
    // and 600 remain.
    EXPECT_EQ(model.count(), 4 + 600);
    for (std::size_t i = 900; i < ids.size(); ++i)
        ASSERT_EQ(model.FindMessage(ids[i])->id(), ids[i]);
}

TEST_F(MessageListModelTest, UnreadableTimesGoLastUnderNoSeparatorWithTheirStoredText)
{
    Show(model, Record("late", "23/12/2026 20:00:00"), today);
    Show(model, Record("bad1", "mañana a las 5"), today);
    // Well formed, but February has no 31st, so it counts as unreadable just like free text.
    Show(model, Record("bad2", "31/02/2026 10:00:00"), today);
    Show(model, Record("early", "22/12/2026 07:00:00"), today);
    // "early" arrived after both unreadable messages and still stands above them, while those two
    // keep their arrival order. Their time column shows the stored text in full instead of hours
    // and minutes.
    EXPECT_EQ(Rows(model),
              (std::vector<std::string>{"== 22/12/2026", "early 07:00", "== 23/12/2026", "late 20:00",
                                        "bad1 mañana a las 5", "bad2 31/02/2026 10:00:00"}));
}

TEST_F(MessageListModelTest, RowsAreInsertedAndRemovedNeverReset)
{
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    Show(model, Record("m2", "23/12/2026 12:00:00"), today);
    Show(model, Record("m1", "22/12/2026 12:00:00"), today);
    // Each message opens a new day and so causes two insertions, the separator and then the
    // message. Signals 0 and 1 belong to m2, 2 and 3 to m1. Argument 1 of rowsInserted is the
    // first row inserted.
    ASSERT_EQ(inserted.count(), 4);
    // The earlier day's separator and message went in above the rows already there.
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(3).at(1).toInt(), 1);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    // All four rows leave in a single removal.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    // A cleared model holds no ids or days of the chat before.
    EXPECT_FALSE(model.HasMessage("m1"));
    EXPECT_FALSE(model.HasDay(QDate(2026, 12, 22)));
}

TEST_F(MessageListModelTest, ItemsShowTheSenderIdForAnEmptyNameAndTheirPlainText)
{
    auto nameless =
        std::make_shared<Message>("¡Hola, grupo!", "uid-beatriz", "", "24/12/2026 09:30:00", "chat1", "text");
    nameless->id = "m1";
    Show(model, nameless, today);
    Show(model, Record("bot", "24/12/2026 09:31:00", "QUORREL BOT"), today);
    // Row 0 is the day's separator, so the first message is in row 1.
    const QModelIndex first = model.index(1);
    EXPECT_EQ(first.data(MessageListModel::SenderRole).toString(), "uid-beatriz");
    EXPECT_EQ(first.data(MessageListModel::TextRole).toString(), "¡Hola, grupo!");
    EXPECT_EQ(first.data(MessageListModel::TimeRole).toString(), "09:30");
    EXPECT_FALSE(first.data(MessageListModel::AudioRole).toBool());

    // A content that does not decipher shows a notice text instead of failing.
    auto broken = std::make_shared<Message>(*nameless);
    // The copy needs an id of its own, or Show would drop it as a duplicate of m1.
    broken->id = "m2";
    broken->content = "bm8gZXMgdW4gY2lmcmFkbw==";
    Show(model, broken, today);
    EXPECT_EQ(model.FindMessage("m2")->TextMessage, "No se puede leer este mensaje");
}

TEST_F(MessageListModelTest, PlaybackStateChangesOneVoiceRow)
{
    Show(model, Record("text", "24/12/2026 09:00:00"), today);
    Show(model, Record("voice", "24/12/2026 09:01:00", "QUORREL", "audio"), today);
    const int row = model.RowOf("voice");
    // The separator is row 0 and the text message row 1.
    ASSERT_EQ(row, 2);
    EXPECT_TRUE(model.messageAt(row)->BtPlayAudio);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.ActivateSoundWaveImage("voice"));
    EXPECT_TRUE(model.index(row).data(MessageListModel::PlayingRole).toBool());
    EXPECT_FALSE(model.messageAt(row)->BtPlayAudio);
    // A share above 1 is accepted but limited: 1.7 is stored as 1.0.
    EXPECT_TRUE(model.SetPlayedShare("voice", 1.7));
    EXPECT_DOUBLE_EQ(model.index(row).data(MessageListModel::ProgressRole).toDouble(), 1.0);
    EXPECT_TRUE(model.DeactivateSoundWaveImage("voice"));
    EXPECT_TRUE(model.messageAt(row)->BtPlayAudio);
    EXPECT_TRUE(model.SetWaveform("voice", "data:white", "data:green"));
    EXPECT_EQ(model.index(row).data(MessageListModel::WaveformFilledRole).toString(), "data:green");
    // One signal for each of the four successful calls: activate, played share, deactivate and
    // waveform. Each must name the voice row, so the other rows are not redrawn.
    ASSERT_EQ(changed.count(), 4);
    for (const auto& signal : changed)
        EXPECT_EQ(signal.at(0).toModelIndex().row(), row);
    // Refused because the row is not a voice message; the next call is refused because no row has
    // that id.
    EXPECT_FALSE(model.ActivateSoundWaveImage("text"));
    EXPECT_FALSE(model.ActivateSoundWaveImage("nobody"));
}

TEST(MessageTimeTest, SpanishDayFirstReading)
{
    struct Case {
        std::string text;
        std::optional<WallClockTime> read;
    };
    // Day and month may have one digit, and missing seconds or a missing time count as zero.
    // Two-digit years fall in either century: 26 reads as 2026 and 99 as 1999. Refused are mixed
    // separators, a three-digit year, hour 24, trailing text and days that do not exist.
    const std::vector<Case> cases = {
        {"24/12/2026 20:15:07", WallClockTime{{2026, 12, 24}, {20, 15, 7}}},
        {"03/04/2026 00:00:00", WallClockTime{{2026, 4, 3}, {0, 0, 0}}}, // 3 April, not 4 March
        {"3/4/2026 7:05", WallClockTime{{2026, 4, 3}, {7, 5, 0}}},
        {"  24-12-2026   20:15:07 ", WallClockTime{{2026, 12, 24}, {20, 15, 7}}},
        {"24.12.26", WallClockTime{{2026, 12, 24}, {0, 0, 0}}},
        {"01/01/99 23:59:59", WallClockTime{{1999, 1, 1}, {23, 59, 59}}},
        {"12/24/2026 10:00:00", std::nullopt}, // month first
        {"29/02/2026 10:00:00", std::nullopt},
        {"24/12/2026 24:00:00", std::nullopt},
        {"24/12/2026 10:00:00 PM", std::nullopt},
        {"24/12-2026", std::nullopt},
        {"24/12/202 10:00:00", std::nullopt},
        {"", std::nullopt},
        {"ayer", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto reading = ReadMessageDateTime(c.text);
        EXPECT_EQ(reading.value, c.read) << c.text;
        // The error text is empty exactly when there is a value, so a caller may test either one.
        EXPECT_EQ(reading.error.isEmpty(), c.read.has_value()) << c.text;
    }
    const WallClockTime midnight{{2026, 12, 24}, {0, 0, 0}};
    // The last second of one day must sort before midnight of the next, which puts a message sent
    // at 00:00:00 in the new day.
    EXPECT_LT(WallClockTime({{2026, 12, 23}, {23, 59, 59}}).orderKey(), midnight.orderKey());
    EXPECT_EQ(midnight.dayText(), "24/12/2026");
}

} // namespace
