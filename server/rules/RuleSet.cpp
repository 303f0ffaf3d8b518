/*
 * Compiles a JSON rules document into a tree of RuleNode and answers access questions by walking
 * that tree along a data path. parseNode recurses over the document, handing parseExpression the
 * wildcards bound so far. canRead and canWrite share cascades, which stops at the first rule that
 * grants. validationFailure checks the rules above the written path and then lets validateBelow
 * follow the new data downwards. All walks descend through childRule, which binds wildcards into
 * the RuleScope that the expressions are evaluated with.
 */
#include "server/rules/RuleSet.h"

#include "server/rules/ExpressionEvaluator.h"

#include <fstream>
#include <set>
#include <sstream>

namespace quorrel::server::rules {

namespace {

// The keys {"users", "$uid"} give "/users/$uid"; no keys at all give "/", the root.
std::string displayPath(const std::vector<std::string>& keys)
{
    std::string text;
    for (const auto& key : keys)
        text += "/" + key;
    return text.empty() ? "/" : text;
}

// `keys` and `variables` are shared by the whole recursion and describe the node being parsed, so
// each child adds its own and takes it away again. On failure `node` may be half filled, and parse
// drops the whole tree.
bool parseNode(const nlohmann::json& json, std::vector<std::string>& keys, std::set<std::string>& variables,
               RuleNode& node, std::string& error)
{
    if (!json.is_object()) {
        error = "rules at " + displayPath(keys) + " must be an object";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (key == ".read" || key == ".write" || key == ".validate") {
            std::string text;
            if (value.is_boolean()) {
                // A boolean becomes expression text so that both forms take the same way through
                // the parser.
                text = value.get<bool>() ? "true" : "false";
            } else if (value.is_string()) {
                text = value.get<std::string>();
            } else {
                error = "rule \"" + key + "\" at " + displayPath(keys) + " must be a string or a boolean";
                return false;
            }
            std::string problem;
            auto expression = parseExpression(text, variables, problem);
            if (!expression) {
                error = "rule \"" + key + "\" at " + displayPath(keys) + ": " + problem;
                return false;
            }
            (key == ".read" ? node.read : key == ".write" ? node.write : node.validate) = std::move(expression);
        } else if (key == ".indexOn") {
            // The value is not looked at, so its form does not matter.
            continue;
        } else if (!key.empty() && key[0] == '.') {
            // The known rule names were handled above, so a misspelling such as ".raed" stops the
            // load instead of leaving a rule out silently.
            error = "unknown rule \"" + key + "\" at " + displayPath(keys);
            return false;
        } else if (key[0] == '$') {
            // childRule has a single wildcard to fall back on, so a second one beside it could not
            // be told apart.
            if (!node.wildcardName.empty()) {
                error = "two wildcards (" + node.wildcardName + ", " + key + ") at " + displayPath(keys);
                return false;
            }
            // With /$id/x/$id the inner binding would overwrite the outer one in the scope, and
            // the erase below would remove a name the outer level still needs.
            if (variables.count(key)) {
                error = "wildcard " + key + " at " + displayPath(keys) + " is already used above";
                return false;
            }
            node.wildcardName = key;
            auto child = std::make_shared<RuleNode>();
            keys.push_back(key);
            variables.insert(key);
            // The result is kept until the name and key are taken back, so siblings of the
            // wildcard never see its variable.
            const bool ok = parseNode(value, keys, variables, *child, error);
            variables.erase(key);
            keys.pop_back();
            if (!ok)
                return false;
            node.wildcard = std::move(child);
        } else {
            if (std::string problem = common::keyError(key); !problem.empty()) {
                error = "rules at " + displayPath(keys) + ": " + problem;
                return false;
            }
            keys.push_back(key);
            const bool ok = parseNode(value, keys, variables, node.children[key], error);
            keys.pop_back();
            if (!ok)
                return false;
        }
    }
    return true;
}

// The rule node for `key` below `node` (binding a wildcard into `scope`), or null.
const RuleNode* childRule(const RuleNode& node, const std::string& key, RuleScope& scope)
{
    // A named child wins and there is no way back: with "admin" beside "$uid", the key "admin"
    // leaves $uid unbound, even if the rules below "admin" decide nothing.
    if (auto it = node.children.find(key); it != node.children.end())
        return &it->second;
    if (node.wildcard) {
        scope.variables[node.wildcardName] = key;
        return node.wildcard.get();
    }
    return nullptr;
}

// True when the rule chosen by `pick` grants at `path` or above it.
template <typename Pick>
bool cascades(const RuleNode* node, const RuleEnvironment& env, const common::TreePath& path, Pick pick)
{
    RuleScope scope;
    // `node` holds the rules for the first `depth` keys. For /users/u1 the root, "users" and "u1"
    // are tried at depths 0, 1 and 2. A null node ends the walk without a grant, since no deeper
    // rule exists.
    for (std::size_t depth = 0; node; ++depth) {
        if (const auto& rule = pick(*node); rule && evaluatesTrue(*rule, env, scope))
            return true;
        // Testing after the rule lets the path's own node take part, and keeps the index into
        // keys() in range.
        if (depth == path.depth())
            return false;
        const std::string& key = path.keys()[depth];
        node = childRule(*node, key, scope);
        scope.location = scope.location.child(key);
    }
    return false;
}

// Checks `.validate` at `scope.location` and below it, where `value` is the new data there.
std::string validateBelow(const RuleNode& node, const nlohmann::json& value, const RuleEnvironment& env,
                          const RuleScope& scope)
{
    // Null means the data is being removed, and a removal needs no validation here or deeper.
    if (value.is_null())
        return {};
    if (node.validate && !evaluatesTrue(*node.validate, env, scope))
        return scope.location.toString();
    if (!value.is_object())
        return {};
    // The walk follows the data, not the rules, so a rule for a child missing from the value is
    // not evaluated; a parent rule has to demand that child.
    for (const auto& [key, child] : value.items()) {
        // Each child gets its own copy, so a wildcard bound for one key is not visible while a
        // named sibling is checked.
        RuleScope childScope = scope;
        const RuleNode* rule = childRule(node, key, childScope);
        if (!rule)
            continue;
        childScope.location = scope.location.child(key);
        if (std::string failed = validateBelow(*rule, child, env, childScope); !failed.empty())
            return failed;
    }
    return {};
}

} // namespace

RuleSet RuleSet::defaults()
{
    std::string error;
    // The result is dereferenced unchecked, so these literals must remain expressions that parse.
    return *parse({{"rules", {{".read", "auth != null"}, {".write", "auth != null"}}}}, error);
}

std::optional<RuleSet> RuleSet::parse(const nlohmann::json& document, std::string& error)
{
    if (!document.is_object() || !document.contains("rules") || document.size() != 1) {
        error = "a rules document must be an object with the single key \"rules\"";
        return std::nullopt;
    }
    auto root = std::make_shared<RuleNode>();
    std::vector<std::string> keys;
    std::set<std::string> variables;
    if (!parseNode(document["rules"], keys, variables, *root, error))
        return std::nullopt;
    return RuleSet(std::move(root));
}

std::optional<RuleSet> RuleSet::load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the rules file " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The database's rules files allow comments; nlohmann's parser skips them when asked.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false, true);
    // The parser was told not to throw, so a syntax error arrives as a discarded value.
    if (document.is_discarded()) {
        error = "the rules file " + file.string() + " is not valid JSON";
        return std::nullopt;
    }
    auto rules = parse(document, error);
    if (!rules)
        error = "the rules file " + file.string() + ": " + error;
    return rules;
}

bool RuleSet::canRead(const RuleEnvironment& environment, const common::TreePath& path) const
{
    // The stated return type yields a reference to the node's own pointer; a deduced one would
    // copy it.
    return cascades(_root.get(), environment, path, [](const RuleNode& n) -> const ExpressionPtr& { return n.read; });
}

bool RuleSet::canWrite(const RuleEnvironment& environment, const common::TreePath& path) const
{
    return cascades(_root.get(), environment, path, [](const RuleNode& n) -> const ExpressionPtr& { return n.write; });
}

std::string RuleSet::validationFailure(const RuleEnvironment& environment, const common::TreePath& path) const
{
    // Rules above the written path see the new data of their own location.
    const RuleNode* node = _root.get();
    RuleScope scope;
    // Stops short of the written path itself, which validateBelow handles. A write at
    // /users/u1/name checks the root, "users" and "u1" here and starts below at "name".
    for (std::size_t depth = 0; depth < path.depth() && node; ++depth) {
        // A location above may be null in the new data, for instance after its last child is
        // removed, and its rule is then skipped.
        if (node->validate && !environment.newData->valueAt(scope.location).is_null()
            && !evaluatesTrue(*node->validate, environment, scope))
            return scope.location.toString();
        const std::string& key = path.keys()[depth];
        node = childRule(*node, key, scope);
        scope.location = scope.location.child(key);
    }
    if (!node)
        return {};
    return validateBelow(*node, environment.newData->valueAt(path), environment, scope);
}

} // namespace quorrel::server::rules
