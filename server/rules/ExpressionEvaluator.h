#pragma once
// Evaluates a parsed rule expression. A rule grants only when it evaluates to boolean true; any
// error while evaluating (a method on the wrong type, a comparison of a snapshot) counts as false,
// as the database does. Thread-safe for distinct environments.

#include "server/rules/RuleEnvironment.h"
#include "server/rules/RuleExpression.h"

namespace quorrel::server::rules {

[[nodiscard]] bool evaluatesTrue(const Expression& expression, const RuleEnvironment& environment,
                                 const RuleScope& scope);

} // namespace quorrel::server::rules
