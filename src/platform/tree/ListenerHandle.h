#pragma once
// A handle to one child-added listener.

#include <QtGlobal>

#include <memory>

namespace quorrel::tree {

namespace detail {
class DatabaseCore;
}

// Copyable; copies name the same listener. Dropping a handle does not detach the listener:
// listeners stay attached until detach() (or until the Database is destroyed).
// Threads: the Database's thread only.
class ListenerHandle {
public:
    ListenerHandle() = default;

    // Stops reports at once, also ones already received but not yet delivered. Idempotent.
    void detach();
    // False after detach(), after the listener failed, or when the Database is gone.
    [[nodiscard]] bool isAttached() const;

private:
    friend class Reference;
    ListenerHandle(std::weak_ptr<detail::DatabaseCore> core, quint64 id) : _core(std::move(core)), _id(id) {}

    std::weak_ptr<detail::DatabaseCore> _core;
    quint64 _id = 0;
};

} // namespace quorrel::tree
