// Opening a long chat: the time from InitListening to the last row placed, for chats of 1,000 and
// 10,000 cached messages whose list order is a random permutation of their sending times (so they
// arrive in random order), against one in-process quorrel-server on loopback. Printed beside it,
// measured in the same run:
//   - the backend alone: the same chat's message listener delivering to a callback that only counts,
//     so the screen's own share shows;
//   - the list model alone: the same rows placed with no backend at all.
// The ratio 10,000 / 1,000 of each tells the growth: about 10 is linear, about 100 quadratic.
// Last, the same opening on the app's own clock, real waits included: what a person waits from the
// tap to the newest message, beside the work alone.
//
// usage: bench_chat_open   (needs nothing else running; the server is started in-process)
#include "TestServer.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "messaging/chat/ChatHandler.h"
#include "platform/clock/MainLoopClock.h"
#include "platform/clock/TestClock.h"
#include "platform/tree/Database.h"
#include "presentation/MessageController.h"
#include "presentation/NoticeView.h"
#include "records/JsonForm.h"
#include "records/MessagesList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An odd number makes the median a measured value: for five rounds it is values[2], the third
// smallest.
constexpr int Rounds = 5;
// Both chat sizes span the same days, so the number of separators stays the same while the
// messages grow tenfold.
constexpr int Days = 30;

// Runs the event loop in short slices until the condition holds, and returns false on timeout. The
// condition is tested first, so one that already holds costs no event processing. The time limit
// is checked between slices, so one long event handler can overrun it.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Returns as soon as no events are pending instead of sleeping, which keeps the delay
        // between the last row and the end of a measurement small.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Blocks on a coroutine while the event loop keeps running, so the network replies the task
// depends on are still handled. The optional lets T be a type without a default constructor.
template <typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The task and the result are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while captures stay in the lambda object. The reference to
    // result holds because waitFor does not return before the coroutine ends.
    QCoro::waitFor([](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await std::move(inner));
    }(std::move(task), result));
    return std::move(*result);
}

// Sorts its own copy, so the caller's order is kept. Needs at least one value; for an even number
// it takes the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One chat of `count` messages over `Days` days, cached on a device of its own.
struct LongChat {
    Chat chat;
    std::vector<std::shared_ptr<const Message>> messages; // in delivery order
    // The row count openThroughScreen waits for.
    int rows = 0;                                         // messages plus separators
    std::unique_ptr<QTemporaryDir> folder;
    // Owned here but not freed by the struct: main deletes it while the folder it works in still
    // exists.
    FirebaseController* backend = nullptr;
};

// Builds the chat record and its cache file from one shuffled list, so the ids in the chat, the
// messages in memory and the cached file all share the same order.
LongChat makeChat(int count, const std::string& userId, std::mt19937& random)
{
    LongChat made;
    made.folder = std::make_unique<QTemporaryDir>();
    made.chat = Chat("bench-" + std::to_string(count), "bench-group", {{userId, true}}, "All");
    const QDateTime first(QDate(2026, 11, 20), QTime(8, 0));
    // Whole seconds between messages: 2,592 for 1,000 messages and 259 for 10,000. Starting at
    // 08:00 on 20 November, both sizes end shortly after 07:00 on 20 December and so touch 31
    // calendar days, not 30.
    const int step = Days * 86400 / count;
    MessagesList cached;
    for (int i = 0; i < count; ++i) {
        const QString when =
            first.addSecs(static_cast<qint64>(i) * step).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        Message message("mensaje número " + std::to_string(i), i % 3 == 0 ? userId : "otro-" + std::to_string(i % 7),
                        "Persona " + std::to_string(i % 7), when.toStdString(), made.chat.IdChat, "text");
        // The count is part of the id, so the two chats never share a message id although they
        // belong to one account.
        message.id = "-Bench" + std::to_string(count) + "m" + std::to_string(i);
        cached.messagesList.push_back(message);
    }
    // Must come before the ids and pointers are collected below, or they would keep the order of
    // sending.
    std::shuffle(cached.messagesList.begin(), cached.messagesList.end(), random);
    for (const Message& message : cached.messagesList) {
        made.chat.Messages.push_back(message.id);
        made.messages.push_back(std::make_shared<const Message>(message));
    }
    // The first ten characters of the date text are dd/MM/yyyy, so the set holds each calendar day
    // once. With 31 days, 1,000 messages make 1,031 rows.
    std::set<QString> days;
    for (const Message& message : cached.messagesList)
        days.insert(QString::fromStdString(message.dateTime.substr(0, 10)));
    made.rows = count + static_cast<int>(days.size());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a backend starts on this folder.
    std::ofstream(made.folder->filePath(QStringLiteral("messages.json")).toStdString(), std::ios::binary)
        << quorrel::records::ToJson(cached);
    return made;
}

// Starts a backend on the given folder and returns it once it is connected and signed in. The
// caller owns the pointer.
FirebaseController* signedInBackend(const quorrel::test::TestServer& server, const std::filesystem::path& folder,
                                    const std::string& email, const std::string& password)
{
    quorrel::backend::BackendSettings settings;
    settings.serverUrl = QUrl(QString::fromStdString(server.url()));
    settings.dataFolder = folder;
    // A fresh UUID for each backend keeps its credential service name apart from those of other
    // backends and earlier runs.
    settings.credentialService =
        QStringLiteral("QuorrelBench-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto* backend = new FirebaseController(settings);
    backend->Start();
    if (!runUntil([backend] { return backend->ConnectionOK; }))
        throw std::runtime_error("backend never connected");
    bool signedIn = false;
    // Set before the login call so that the answer cannot be missed. It refers to a local
    // variable, so it is cleared again before this function returns.
    backend->FirebaseLoginOK = [&signedIn](FirebaseController::Attempt) { signedIn = true; };
    backend->LoginFirebase(email, password);
    if (!runUntil([&] { return signedIn; }))
        throw std::runtime_error("sign-in failed");
    backend->FirebaseLoginOK = nullptr;
    return backend;
}

// InitListening to the last row placed, through the chat screen: the work alone on a test clock
// (its waits take no time), or everything a person waits on the app's clock.
double openThroughScreen(LongChat& chat, bool realWaits = false)
{
    quorrel::clock::TestClock testClock(QDateTime(QDate(2026, 12, 24), QTime(10, 0)));
    quorrel::clock::MainLoopClock appClock;
    quorrel::clock::Clock& clock = realWaits ? static_cast<quorrel::clock::Clock&>(appClock) : testClock;
    quorrel::chat::ChatView view;
    quorrel::presentation::NoticeView banner;
    Controllers::MessageController notices(banner, clock);
    ChatHandler handler({view, *chat.backend, clock, notices});
    QElapsedTimer timer;
    timer.start();
    handler.InitListening(chat.chat);
    testClock.advance(ChatHandler::kRetrySeconds); // a wait of the opening, if any, takes no time

    if (!runUntil([&] { return view.GridMessages->count() == chat.rows; }))
        throw std::runtime_error("the chat never filled");
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    testClock.endFrame();
    return ms;
}

// The same deliveries to a callback that only counts.
double openBackendAlone(LongChat& chat)
{
    int delivered = 0;
    QElapsedTimer timer;
    timer.start();
    // Errors are ignored here, so a listener that fails shows up as the timeout below.
    chat.backend->ListenForMessages([&delivered](std::shared_ptr<const Message>) { ++delivered; },
                                    [](const FirebaseController::BackendError&) {}, chat.chat);
    // The target is the number of messages, not chat.rows, because separators are made by the
    // screen and never delivered.
    if (!runUntil([&] { return delivered == static_cast<int>(chat.messages.size()); }))
        throw std::runtime_error("the listener never delivered everything");
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The rows alone: the day check and placement of every message, no backend.
double placeInModel(const LongChat& chat)
{
    // A new model for each call, so that every round starts empty.
    quorrel::chat::MessageListModel model;
    QElapsedTimer timer;
    timer.start();
    for (const auto& message : chat.messages) {
        const auto reading = quorrel::chat::ReadMessageDateTime(message->dateTime);
        // The first message of a day adds its separator; for 10,000 messages that happens 31
        // times, and the rest pay just for the lookup. A date that cannot be read gets no
        // separator, but its message is still placed.
        if (reading.value && !model.HasDay(reading.value->date)) {
            MessageDayUI day;
            day.SetText(reading.value->dayText());
            day.SetDateTime(*reading.value);
            model.AddDay(std::move(day));
        }
        MessageUI item;
        item.SetMessage(message);
        model.AddMessage(std::move(item));
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Per-message progress lines would make this a benchmark of the terminal.
    quorrel::log::setSink([](quorrel::log::Level, std::string_view) {});
    try {
        quorrel::test::TestServer server;
        const std::string email = "bench@test.quorrel";
        const std::string password = "secreto-bench";
        const auto account = server.createVerifiedAccount(email, password, "Bench");
        quorrel::tree::Database operatorClient(QUrl(QString::fromStdString(server.url())));
        operatorClient.setIdToken(QString::fromStdString(server.operatorToken()));

        std::mt19937 random(1224);
        std::vector<LongChat> chats;
        for (const int count : {1000, 10000}) {
            chats.push_back(makeChat(count, account.uid, random));
            LongChat& chat = chats.back();
            const auto written = await(operatorClient.reference(QString::fromStdString("chats/" + chat.chat.IdChat))
                                           .setJson(QString::fromStdString(quorrel::records::ToJson(chat.chat))));
            if (!written.ok())
                throw std::runtime_error("chat not written");
            chat.backend = signedInBackend(server, chat.folder->path().toStdString(), email, password);
        }

        struct Figures {
            double screen, backend, model;
        };
        std::vector<Figures> figures;
        for (LongChat& chat : chats) {
            std::vector<double> screen, backend, model;
            for (int round = 0; round < Rounds; ++round) {
                backend.push_back(openBackendAlone(chat));
                screen.push_back(openThroughScreen(chat));
                model.push_back(placeInModel(chat));
            }
            figures.push_back({median(screen), median(backend), median(model)});
            std::printf("chat of %6zu cached messages, random order: InitListening to last row %8.1f ms | "
                        "backend alone %8.1f ms | list model alone %7.1f ms  (median of %d)\n",
                        chat.messages.size(), figures.back().screen, figures.back().backend, figures.back().model,
                        Rounds);
        }
        std::printf("ratio 10,000 / 1,000: chat screen %.1f | backend alone %.1f | list model alone %.1f "
                    "(linear ~10, quadratic ~100)\n",
                    figures[1].screen / figures[0].screen, figures[1].backend / figures[0].backend,
                    figures[1].model / figures[0].model);
        std::printf("chat screen share of the opening: %.0f%% (1,000), %.0f%% (10,000)\n",
                    100 * (1 - figures[0].backend / figures[0].screen),
                    100 * (1 - figures[1].backend / figures[1].screen));
        for (LongChat& chat : chats) {
            std::vector<double> waited;
            for (int round = 0; round < Rounds; ++round)
                waited.push_back(openThroughScreen(chat, true));
            std::printf("chat of %6zu cached messages on the app's clock: tap to last row %8.1f ms, of which waits "
                        "%6.1f ms (median of %d)\n",
                        chat.messages.size(), median(waited), median(waited) - figures[&chat - chats.data()].screen,
                        Rounds);
        }
        for (LongChat& chat : chats)
            delete chat.backend;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_chat_open: %s\n", error.what());
        return 1;
    }
    return 0;
}
