#pragma once
// Access rules in the database's JSON form:
//
//   {"rules": {"users": {"$uid": {".read": "auth != null", ".write": "auth.uid == $uid",
//                                 ".validate": "newData.hasChildren(['Id'])"}}}}
//
// `.read` and `.write` cascade: access holds at a path when the rule of that path or of any
// path above it grants it. `.validate` does not cascade: every rule on the written path, above
// it and inside the written value must hold where the new data is not null. A "$name" key matches
// any child not named by a sibling and binds $name for the rules below it. `.indexOn` is accepted
// and ignored (every query works without an index).
// Immutable after loading; thread-safe.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"
#include "server/rules/RuleEnvironment.h"
#include "server/rules/RuleExpression.h"

namespace quorrel::server::rules {

struct RuleNode {
    ExpressionPtr read, write, validate;
    std::map<std::string, RuleNode> children;
    std::string wildcardName; // "$uid"; empty when there is no wildcard child
    std::shared_ptr<RuleNode> wildcard;
};

class RuleSet {
public:
    // Read and write for any signed-in user.
    [[nodiscard]] static RuleSet defaults();

    // Parses a rules document; on failure returns nullopt with a message naming the rule's path,
    // e.g. `rule ".write" at /users/$uid: unknown variable 'auht' at column 1`.
    [[nodiscard]] static std::optional<RuleSet> parse(const nlohmann::json& document, std::string& error);
    // Reads and parses a rules file; the message names the file too.
    [[nodiscard]] static std::optional<RuleSet> load(const std::filesystem::path& file, std::string& error);

    [[nodiscard]] bool canRead(const RuleEnvironment& environment, const common::TreePath& path) const;
    [[nodiscard]] bool canWrite(const RuleEnvironment& environment, const common::TreePath& path) const;
    // Empty when every `.validate` for a write at `path` holds; else the failing rule's location.
    [[nodiscard]] std::string validationFailure(const RuleEnvironment& environment, const common::TreePath& path) const;

private:
    explicit RuleSet(std::shared_ptr<const RuleNode> root) : _root(std::move(root)) {}
    std::shared_ptr<const RuleNode> _root;
};

} // namespace quorrel::server::rules
