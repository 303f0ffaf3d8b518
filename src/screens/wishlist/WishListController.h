#pragma once
// The wish lists of the open group: "Mi lista de deseos" (add, edit, remove, reorder one's own
// wishes, up to 50), and after the draw the list of the person one gives to, from the group screen
// and from the anonymous chat's header. Lists are followed live; the owner never learns who read.
//
// An edit shows at once and stays shown while its write is on its way (also offline: the tree
// client sends it on reconnect); the stored list replaces it once the server has it. A refused or
// failed write shows "No se ha podido guardar tu lista de deseos" and the stored list again.
//
// It follows what Manager's group and chat screens show (its GroupShown and ChatOpened points).
// Use on the main thread only.

#include "backend/WishList.h"
#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "platform/tree/ListenerHandle.h"
#include "platform/ui/Wording.h"
#include "records/Chat.h"
#include "records/Group.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FirebaseController;
class Manager;
namespace Controllers {
class MessageController;
}

namespace quorrel::wishlist {

class WishListView;

class WishListController {
public:
    static constexpr const char* kWishTemplate = "wish";
    static constexpr const char* kOwnerTemplate = "owner";
    static constexpr const char* kSaveFailedText =
        QT_TRANSLATE_NOOP("WishListController", "No se ha podido guardar tu lista de deseos");

    struct Companions {
        WishListView& view;
        Manager& manager;
        FirebaseController& backend;
        Controllers::MessageController& messageController;
    };
    explicit WishListController(Companions companions);
    ~WishListController();
    WishListController(const WishListController&) = delete;
    WishListController& operator=(const WishListController&) = delete;

    // The group screen shows `group` (opened, read again, or its state changed).
    void GroupShown(const Group& group);
    // The chat screen shows `chat`: its header offers the receiver's list to the hidden giver.
    void ChatShown(const Chat& chat);
    // Opens the list of `idUser` in the group shown; one's own is editable.
    void ShowList(const std::string& idUser, const quorrel::ui::Wording& title);
    void CloseList();

private:
    void Listen(const std::string& idUser);
    void Stored(const std::vector<quorrel::backend::wishes::StoredWish>& wishes);
    [[nodiscard]] std::vector<quorrel::backend::wishes::StoredWish> Shown() const;
    void Render();
    void OpenDetail(const std::string& key);
    void OpenEditor(const std::string& key);
    void SaveEditor();
    void RemoveEdited();
    void Move(const std::string& key, int step);
    // Shows `wish` (none: removed) at once and writes it; the stored list takes over on its answer.
    void Apply(const std::string& key, std::optional<WishItem> wish);
    void Written(const std::string& key, std::uint64_t edit, bool stored);
    // Names the receiver (read from the stored group when `receiverId` is empty) on its entry.
    // Before the draw: the other members of the group, by name, to read their lists.
    [[nodiscard]] QCoro::Task<> ListOwners(std::vector<std::string> members);
    [[nodiscard]] QCoro::Task<> FindReceiver(std::string groupId, std::string receiverId);
    [[nodiscard]] bool ownList() const;

    WishListView& _view;
    FirebaseController& _backend;
    Controllers::MessageController& _messageController;

    std::string _groupId;
    std::string _receiverId; // whom the user gives to, once drawn
    QString _receiverName;
    quorrel::clock::SupersedeCounter _naming;
    quorrel::clock::SupersedeCounter _owners;
    std::vector<std::string> _ownersListed;

    std::string _ownerId; // whose list the page shows; empty when closed
    quorrel::tree::ListenerHandle _listener;
    std::vector<quorrel::backend::wishes::StoredWish> _stored;
    struct PendingEdit {
        std::uint64_t edit = 0;
        std::optional<WishItem> wish; // none: removed
    };
    std::map<std::string, PendingEdit> _pending;
    std::uint64_t _lastEdit = 0;
    std::string _editingKey; // empty: a new wish
    std::string _detailKey;

    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::wishlist
