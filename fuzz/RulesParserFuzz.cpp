// The rules parser and evaluator: the input as a rules document (JSON) and, on its own, as the
// `.read`, `.write` and `.validate` expression of a wildcard location; whatever parses is
// evaluated for a few paths over a small tree, signed in and not.

#include "server/rules/RuleEnvironment.h"
#include "server/rules/RuleSet.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace quorrel;
using namespace quorrel::server::rules;

namespace {

// Serves reads out of a JSON value it owns, so rules can be evaluated with no database behind
// them.
class JsonView : public DataView {
public:
    explicit JsonView(nlohmann::json root) : _root(std::move(root)) {}
    [[nodiscard]] nlohmann::json valueAt(const common::TreePath& path) const override
    {
        // Goes down one key at a time and gives JSON null as soon as a key is missing or the
        // current node is not an object. In `after`, /groups/g/members/u1 stops at "members",
        // because g is null there.
        const nlohmann::json* node = &_root;
        for (const auto& key : path.keys()) {
            if (!node->is_object() || !node->contains(key)) {
                return nullptr;
            }
            // The const operator[] requires the key to exist, which the contains() test above
            // ensures.
            node = &(*node)[key];
        }
        return *node;
    }

private:
    nlohmann::json _root;
};

void evaluate(const RuleSet& rules)
{
    // Both views are static because the environment holds their addresses, and so that the JSON is
    // parsed once per process. Between them n changes from 3 to 4.5, u2 appears and g goes away.
    static const JsonView before(nlohmann::json::parse(
        R"({"u1": {"Id": "u1", "n": 3, "list": {"0": "a", "1": true}}, "groups": {"g": {"members": {"u1": true}}}})"));
    static const JsonView after(
        nlohmann::json::parse(R"({"u1": {"Id": "u1", "n": 4.5, "s": "texto"}, "u2": "x", "groups": {"g": null}})"));
    const nlohmann::json signedIn = {{"uid", "u1"}, {"token", {{"email", "a@example.com"}, {"email_verified", true}}}};
    // The default-constructed value is JSON null and stands for a client that is not signed in.
    for (const nlohmann::json& auth : {nlohmann::json(), signedIn}) {
        const RuleEnvironment environment{auth, 1'700'000'000'000, &before, &after};
        for (const char* text : {"/", "/u1", "/u1/n", "/u2", "/groups/g/members/u1"}) {
            const auto path = common::TreePath::parse(text);
            (void)rules.canRead(environment, *path);
            (void)rules.canWrite(environment, *path);
            (void)rules.validationFailure(environment, *path);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // With exceptions turned off, malformed JSON comes back as a discarded value.
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded()) {
        if (auto rules = RuleSet::parse(document, error)) {
            evaluate(*rules);
        }
    }
    error.clear();
    // The raw text is used here even when it is not JSON: `auth != null` is discarded above but
    // still tried as an expression.
    const nlohmann::json asRule = {{"rules", {{"$uid", {{".read", text}, {".write", text}, {".validate", text}}}}}};
    if (auto rules = RuleSet::parse(asRule, error)) {
        evaluate(*rules);
    }
    return 0;
}
