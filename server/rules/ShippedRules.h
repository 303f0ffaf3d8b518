#pragma once
// The access rules that ship with Quorrel (server/rules/quorrel.rules.json, built into the
// program): what quorrel-server and the embedded server enforce unless given another rules file
// or asked for permissive access by name.

#include <nlohmann/json.hpp>

#include <string_view>

namespace quorrel::server::rules {

// The file's text, comments included.
[[nodiscard]] std::string_view shippedRulesText();
// The same as a rules document (comments dropped).
[[nodiscard]] nlohmann::json shippedRules();

} // namespace quorrel::server::rules
