// Each member's wish list, kept apart from the group record: wishlists/{groupId}/{userId}/{key}.
// Every wish is its own node, so edits of two devices to different wishes both stay and the last
// write to one wish wins. Writes made offline queue in the tree client and go out on reconnect.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

namespace paths = quorrel::records::paths;
using quorrel::clock::startDetached;
namespace wishes = quorrel::backend::wishes;

namespace {
QString qstr(const std::string& text) { return QString::fromStdString(text); }
} // namespace

// Delivers the whole list, parsed and sorted anew, each time the tree reports a value. With an
// unusable id the fallback is raised before the call returns, and the handle returned is an empty
// one.
quorrel::tree::ListenerHandle FirebaseController::ListenForWishList(const std::string& idGroup,
                                                                    const std::string& idUser, WishListAction onList,
                                                                    ErrorAction fallback)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup) || !paths::IsValidKey(idUser)) {
        quorrel::backend::raise(fallback, BackendError{"invalid wish list"});
        return {};
    }
    // The path is copied into both callbacks, since they run after this call has returned; there
    // it names the list in log lines.
    const std::string where = paths::wishListPath(idGroup, idUser);
    return reference.child(qstr(where))
        .onValue([where, onList = std::move(onList)](
                     const nlohmann::json& value) { onList(wishes::WishesFromTree(value, where)); },
                 [where, fallback](const quorrel::tree::TreeError& error) {
                     quorrel::log::error("Lista de deseos " + where + ": " + error.text().toStdString());
                     quorrel::backend::raise(fallback, BackendError{error.text().toStdString()});
                 });
}

// Makes a key in the signed-in user's own list for a wish that is about to be added. Nothing is
// stored here; the key takes effect when SaveWish is called with it. An empty string means no key
// could be made.
std::string FirebaseController::NewWishKey(const std::string& idGroup) const
{
    if (!servicesReady() || !paths::IsValidKey(idGroup) || !paths::IsValidKey(userApp.Id))
        return {};
    return reference.child(qstr(paths::wishListPath(idGroup, userApp.Id))).push().key().toStdString();
}

// Writes the complete wish under its key, so adding and editing are the same call and a second
// save replaces the first. The path always uses userApp.Id: only the signed-in user's list can be
// written this way.
void FirebaseController::SaveWish(const std::string& idGroup, const std::string& key, const WishItem& wish,
                                  WriteDone done)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup) || !paths::IsValidKey(key)) {
        quorrel::backend::raise(done, false);
        return;
    }
    WriteWish(reference.child(qstr(paths::wishPath(idGroup, userApp.Id, key))),
              nlohmann::json::parse(quorrel::records::ToJson(wish)), std::move(done), "SaveWish");
}

void FirebaseController::RemoveWish(const std::string& idGroup, const std::string& key, WriteDone done)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup) || !paths::IsValidKey(key)) {
        quorrel::backend::raise(done, false);
        return;
    }
    // The nullptr becomes a JSON null, which WriteWish takes as the request to remove the node.
    WriteWish(reference.child(qstr(paths::wishPath(idGroup, userApp.Id, key))), nullptr, std::move(done), "RemoveWish");
}

// Stores the Order values the caller has already set; the position in the vector is not used.
// Wishes "a" with Order 1 and "b" with Order 0 give the changes "a/Order": 1 and "b/Order": 0.
void FirebaseController::ReorderWishes(const std::string& idGroup, const std::vector<wishes::StoredWish>& ordered,
                                       WriteDone done)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup)) {
        quorrel::backend::raise(done, false);
        return;
    }
    // One update of the Order fields alone: a text edited meanwhile on another device stays.
    std::map<QString, nlohmann::json> changes;
    for (const wishes::StoredWish& each : ordered) {
        if (paths::IsValidKey(each.key))
            changes[qstr(each.key + "/Order")] = each.wish.Order;
    }
    auto list = reference.child(qstr(paths::wishListPath(idGroup, userApp.Id)));
    // The lambda gets everything as parameters and captures nothing. It is a temporary that is
    // gone after this statement, and a coroutine would lose its captures with it, while parameters
    // are kept in the coroutine's own frame.
    startDetached(
        [](quorrel::tree::Reference list, std::map<QString, nlohmann::json> changes, WriteDone done) -> QCoro::Task<> {
            const auto written = co_await list.update(changes);
            if (!written.ok())
                quorrel::log::error("ReorderWishes: " + written.error().text().toStdString());
            quorrel::backend::raise(done, written.ok());
        }(list, std::move(changes), done),
        QStringLiteral("ReorderWishes"), [done] { quorrel::backend::raise(done, false); });
}

// Shared last step of SaveWish and RemoveWish, which have checked the keys. It returns without
// waiting for the write; done hears the result later, or false from the handler if the coroutine
// fails.
void FirebaseController::WriteWish(quorrel::tree::Reference node, nlohmann::json value, WriteDone done,
                                   const char* what)
{
    startDetached(
        [](quorrel::tree::Reference node, nlohmann::json value, WriteDone done, std::string what) -> QCoro::Task<> {
            const auto written = value.is_null() ? co_await node.remove() : co_await node.setValue(value);
            if (!written.ok())
                quorrel::log::error(what + " " + node.path().toStdString() + ": "
                                    + written.error().text().toStdString());
            quorrel::backend::raise(done, written.ok());
        }(std::move(node), std::move(value), done, what),
        QString::fromLatin1(what), [done] { quorrel::backend::raise(done, false); });
}

// Takes the user's id as a parameter, unlike the calls above, so it can clear another member's
// list. It removes the whole list node at once and is awaited by its caller, who learns from false
// that the removal failed or an id was not valid.
QCoro::Task<bool> FirebaseController::RemoveWishListOf(std::string idGroup, std::string idUser)
{
    if (!paths::IsValidKey(idGroup) || !paths::IsValidKey(idUser))
        co_return false;
    const auto removed = co_await Guard(reference.child(qstr(paths::wishListPath(idGroup, idUser))).remove());
    if (!removed.ok()) {
        quorrel::log::error("Error al quitar la lista de deseos de " + idUser + " en " + idGroup + ": "
                            + removed.error().text().toStdString());
    }
    co_return removed.ok();
}
