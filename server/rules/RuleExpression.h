#pragma once
// One rule expression (".read": "auth != null && data.child('Id').val() == auth.uid"), parsed
// once at load into a small syntax tree.
//
// Grammar: literals (numbers, 'strings' or "strings", true, false, null, [lists]), the variables
// auth, data, newData, root, now and the rule path's $variables, member access (a.b), calls
// (a.child('x')), indexing (a['b']), unary ! and -, * / %, + -, < <= > >=, == != === !==, &&, ||,
// a ? b : c and parentheses. Immutable after parsing; thread-safe.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorrel::server::rules {

struct Expression {
    enum class Kind { Literal, Variable, Member, Call, Index, Unary, Binary, Conditional, List };

    Kind kind = Kind::Literal;
    nlohmann::json literal; // Literal
    std::string name;       // Variable name, Member name, Unary/Binary operator
    std::vector<std::shared_ptr<const Expression>> operands;
};

using ExpressionPtr = std::shared_ptr<const Expression>;

// Parses `text`; `variables` are the $variables in scope (with their '$'). On failure returns
// null and sets `error` to a message with the column.
[[nodiscard]] ExpressionPtr parseExpression(const std::string& text, const std::set<std::string>& variables,
                                            std::string& error);

} // namespace quorrel::server::rules
