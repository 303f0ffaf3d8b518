// Short codes for joining: codes/{code} = group id, made unique by a transaction, and
// groupCodes/{groupId} = the code, so a group's code is found again.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "records/ShortCode.h"
#include "records/TreePaths.h"

#include <QRandomGenerator>

namespace paths = quorrel::records::paths;
using quorrel::records::IsShortCode;
using quorrel::records::kShortCodeAlphabet;
using quorrel::records::kShortCodeLength;

namespace {
// With 31^8 codes a collision is rare; this many in a row means something else is wrong.
constexpr int kShortCodeTries = 10;

QString qstr(const std::string& text) { return QString::fromStdString(text); }

std::string randomShortCode()
{
    std::string code;
    // bounded() excludes its upper limit, so with 31 letters the index runs from 0 to 30 and stays
    // inside the alphabet.
    for (std::size_t i = 0; i < kShortCodeLength; ++i)
        code.push_back(kShortCodeAlphabet[QRandomGenerator::system()->bounded(int(kShortCodeAlphabet.size()))]);
    return code;
}

// The code stored at groupCodes/{id}; none when there is none or it is not a code.
std::optional<std::string> storedCode(const std::optional<nlohmann::json>& value)
{
    // The type is tested before get<std::string>(), which throws on a value that is not a string.
    if (!value || !value->is_string() || !IsShortCode(value->get<std::string>()))
        return std::nullopt;
    return value->get<std::string>();
}
} // namespace

// Answers in three ways: a code, failed, or neither when the group has no code and create is
// false. A caller must test failed before taking an empty code to mean that there is none.
QCoro::Task<FirebaseController::ShortCodeAnswer> FirebaseController::ShortCodeOf(std::string idGroup, bool create)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup))
        co_return ShortCodeAnswer{.failed = true};
    const auto node = reference.child(qstr(paths::groupCodePath(idGroup)));
    const auto read = co_await Guard(node.getValue());
    if (!read.ok()) {
        quorrel::log::warning("Short code of " + idGroup + " not read: " + read.error().text().toStdString());
        co_return ShortCodeAnswer{.failed = true};
    }
    // A code already stored is handed out again, so repeated calls do not claim further codes for
    // the same group.
    if (auto code = storedCode(read.value()))
        co_return ShortCodeAnswer{.code = *code};
    if (!create)
        co_return ShortCodeAnswer{};

    // Only a code that is already taken leads to another try; a database error ends the call at
    // once.
    for (int attempt = 0; attempt < kShortCodeTries; ++attempt) {
        const std::string code = _settings.shortCodeSource ? _settings.shortCodeSource() : randomShortCode();
        // The code may come from the configured source, so its form is checked before it becomes
        // part of a path. A malformed one ends the tries.
        if (!IsShortCode(code))
            break;
        // Taken only where no group holds it yet.
        auto claim = reference.child(qstr(paths::codePath(code)))
                         .runTransaction(
                             [idGroup](const std::optional<nlohmann::json>& current) -> std::optional<nlohmann::json> {
                                 // Returning nullopt aborts and leaves the present holder in
                                 // place. If codes/{code} holds another group's id, committed
                                 // comes back false and the loop makes a new code; an absent or
                                 // null value counts as free.
                                 if (current && !current->is_null())
                                     return std::nullopt;
                                 return nlohmann::json(idGroup);
                             });
        const auto claimed = co_await Guard(std::move(claim));
        if (!claimed.ok()) {
            quorrel::log::warning("Short code for " + idGroup + " not made: " + claimed.error().text().toStdString());
            co_return ShortCodeAnswer{.failed = true};
        }
        if (!claimed.value().committed) {
            quorrel::log::debug("Short code " + code + " already taken: another one");
            continue;
        }
        // Written only after the claim has succeeded, so the group's entry never names a code that
        // another group holds.
        const auto written = co_await Guard(node.setValue(code));
        if (written.ok())
            co_return ShortCodeAnswer{.code = code};
        // Another device of the administrator made one at the same time: theirs is the group's.
        const auto again = co_await Guard(node.getValue());
        if (again.ok())
            if (auto theirs = storedCode(again.value()))
                co_return ShortCodeAnswer{.code = *theirs};
        quorrel::log::warning("Short code of " + idGroup + " not stored: " + written.error().text().toStdString());
        co_return ShortCodeAnswer{.failed = true};
    }
    quorrel::log::error("No free short code for " + idGroup + " after " + std::to_string(kShortCodeTries) + " tries");
    co_return ShortCodeAnswer{.failed = true};
}

// An unknown or malformed code gives an empty idGroup without failed, so a mistyped code can be
// told from a service that is not ready or a read that went wrong.
QCoro::Task<FirebaseController::CodeGroupAnswer> FirebaseController::GroupOfShortCode(std::string code)
{
    if (!servicesReady() || !IsShortCode(code))
        co_return CodeGroupAnswer{.failed = !servicesReady()};
    const auto read = co_await Guard(reference.child(qstr(paths::codePath(code))).getValue());
    if (!read.ok())
        co_return CodeGroupAnswer{.failed = true};
    const auto& value = read.value();
    // A stored value that is not a valid key counts as no group, so callers do not get an id that
    // cannot be used in a path.
    if (!value || !value->is_string() || !paths::IsValidKey(value->get<std::string>()))
        co_return CodeGroupAnswer{};
    co_return CodeGroupAnswer{.idGroup = value->get<std::string>()};
}

QCoro::Task<> FirebaseController::RemoveShortCodeOf(std::string idGroup)
{
    // The group is gone: its code is free for another one.
    const auto node = reference.child(qstr(paths::groupCodePath(idGroup)));
    // The code has to be read before the group's entry is removed, since that entry is what leads
    // from the group to its code. Without a readable code nothing is removed.
    const auto read = co_await Guard(node.getValue());
    const auto code = read.ok() ? storedCode(read.value()) : std::nullopt;
    if (!code)
        co_return;
    const auto freed = co_await Guard(reference.child(qstr(paths::codePath(*code))).remove());
    const auto removed = co_await Guard(node.remove());
    // Both removals are tried even if the first fails. Either failure ends in this one warning and
    // the caller is not told.
    if (!freed.ok() || !removed.ok())
        quorrel::log::warning("Short code " + *code + " of the removed group " + idGroup + " not freed");
}
