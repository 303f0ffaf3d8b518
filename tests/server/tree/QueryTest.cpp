/*
 * Checks which children a query keeps, using queries built from wire JSON or from REST parameters
 * and read through get. Before each test the fixture stores two locations, one with children of
 * every value kind and one with small records, and the tests here only read them. A table of cases
 * covers filters, order and limits. The other tests cover the content of results, the agreement of
 * the two parsers and the refusal of malformed input.
 */
#include "EngineFixture.h"

#include <set>

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;

// Children whose "v" covers every kind of value (absent counts as null).
constexpr const char* kMixed = R"({
  "n2": {"other": 2}, "nx": {"other": 1},
  "f":  {"v": false}, "t": {"v": true},
  "m":  {"v": -2}, "z": {"v": 0}, "o": {"v": 1.5}, "o2": {"v": 1.5},
  "s1": {"v": "B"}, "s2": {"v": "a"}, "s3": {"v": "ab"},
  "obj": {"v": {"x": 1}}
})";

class Queries : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // A fatal failure during set-up makes GoogleTest skip the test body, so no query runs
        // against half-stored data.
        ASSERT_TRUE(set("/mixed", json::parse(kMixed)).status.ok());
        // "u2" appears twice, so equality on it needs a key to narrow it to one child. Only k4 has
        // a numeric Id and a deep/r value.
        ASSERT_TRUE(set("/lista", R"({"-P9UYea9BEtkp9vzd9tI":{"Id":"u1","nombre":"Ana"},
                                      "-P9UYeaAtX0ChCxC6AY3":{"Id":"u2","nombre":"Beto"},
                                      "k3":{"Id":"u2","nombre":"Caro"},
                                      "k4":{"Id":7,"deep":{"r":3}}})"_json)
                        .status.ok());
    }
};

TEST_F(Queries, FilterAndOrderByChildValue)
{
    // kept is a set, so a case checks membership only. Sort order shows through which children a
    // bound or limit keeps.
    struct Case {
        const char* name;
        const char* path;
        const char* q;
        std::set<std::string> kept;
    };
    // Bounds compare value first, then key. In the endBefore case, o and o2 hold 1.5 but their
    // keys sort after [MIN_NAME], so only -2 and 0 remain. In the startAfter case, z holds 0 but
    // sorts before [MAX_NAME] and drops out. A limit applies after the range: -2 to "a" holds m,
    // z, o, o2, s1 and s2, and the last two are s1 and s2.
    const std::vector<Case> cases{
        {"equalTo a string",
         "/lista",
         R"({"sp":"u2","sin":true,"ep":"u2","ein":true,"i":"Id"})",
         {"-P9UYeaAtX0ChCxC6AY3", "k3"}},
        {"equalTo with a key",
         "/lista",
         R"({"sp":"u2","sn":"k3","sin":true,"ep":"u2","en":"k3","ein":true,"i":"Id"})",
         {"k3"}},
        {"equalTo a number", "/lista", R"({"sp":7,"sin":true,"ep":7,"ein":true,"i":"Id"})", {"k4"}},
        {"equalTo nothing there", "/lista", R"({"sp":"u9","sin":true,"ep":"u9","ein":true,"i":"Id"})", {}},
        {"deep child index",
         "/lista",
         R"({"sp":1,"sin":true,"ep":5,"en":"[MIN_NAME]","ein":false,"i":"deep/r"})",
         {"k4"}},
        {"null (absent) sorts first", "/mixed", R"({"ep":null,"ein":true,"i":"v"})", {"n2", "nx"}},
        {"booleans between null and numbers",
         "/mixed",
         R"({"sp":false,"sin":true,"ep":true,"ein":true,"i":"v"})",
         {"f", "t"}},
        {"numbers", "/mixed", R"({"sp":-2,"sin":true,"ep":1.5,"ein":true,"i":"v"})", {"m", "z", "o", "o2"}},
        {"endBefore a number",
         "/mixed",
         R"({"sp":-2,"sin":true,"ep":1.5,"en":"[MIN_NAME]","ein":false,"i":"v"})",
         {"m", "z"}},
        {"startAfter a number",
         "/mixed",
         R"({"sp":0,"sn":"[MAX_NAME]","sin":false,"ep":1.5,"ein":true,"i":"v"})",
         {"o", "o2"}},
        {"strings after numbers, by code unit",
         "/mixed",
         R"({"sp":"B","sin":true,"ep":"a","ein":true,"i":"v"})",
         {"s1", "s2"}},
        {"objects last", "/mixed", R"({"sp":"zzz","sin":true,"i":"v"})", {"obj"}},
        {"limitToFirst takes the lowest values", "/mixed", R"({"l":3,"vf":"l","i":"v"})", {"n2", "nx", "f"}},
        {"limitToLast takes the highest values", "/mixed", R"({"l":2,"vf":"r","i":"v"})", {"s3", "obj"}},
        {"ties broken by key", "/mixed", R"({"sp":1.5,"sin":true,"ep":1.5,"ein":true,"l":1,"vf":"l","i":"v"})", {"o"}},
        {"ties broken by key from the right",
         "/mixed",
         R"({"sp":1.5,"sin":true,"ep":1.5,"ein":true,"l":1,"vf":"r","i":"v"})",
         {"o2"}},
        {"range and limit",
         "/mixed",
         R"({"sp":-2,"sin":true,"l":2,"vf":"r","ep":"a","ein":true,"i":"v"})",
         {"s1", "s2"}},
        {"orderByKey startAfter", "/mixed", R"({"sp":"s2","sin":false,"i":".key"})", {"s3", "t", "z"}},
        {"orderByValue", "/lista/k4/deep", R"({"l":1,"vf":"r","i":".value"})", {"r"}},
        {"limit on the default index", "/mixed", R"({"l":1,"vf":"r"})", {"z"}},
        {"filter of a leaf keeps nothing", "/lista/k4/Id", R"({"l":1,"vf":"l"})", {}},
    };
    for (const auto& c : cases) {
        const json result = get(c.path, wireQuery(c.q));
        // Stays empty when the result is null, so a case that expects nothing checks both the null
        // and the empty set.
        std::set<std::string> kept;
        if (result.is_object())
            for (const auto& [key, child] : result.items())
                kept.insert(key);
        else
            EXPECT_EQ(result, nullptr) << c.name << ": an empty result is null";
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

TEST_F(Queries, ResultsCarryTheWholeChildren)
{
    EXPECT_EQ(get("/lista", wireQuery(R"({"sp":"u1","sin":true,"ep":"u1","ein":true,"i":"Id"})")),
              R"({"-P9UYea9BEtkp9vzd9tI":{"Id":"u1","nombre":"Ana"}})"_json);
}

TEST_F(Queries, WireAndRestFormsAgree)
{
    std::string error;
    // REST values are JSON text themselves, hence the inner quotes around the string.
    const auto rest = Query::fromRest({{"orderBy", "\"Id\""}, {"equalTo", "\"u2\""}}, &error);
    ASSERT_TRUE(rest) << error;
    EXPECT_EQ(get("/lista", *rest),
              get("/lista", wireQuery(R"({"sp":"u2","sin":true,"ep":"u2","ein":true,"i":"Id"})")));
    // The four keys end in k3 and k4, so the last two must include k4.
    const auto last = Query::fromRest({{"orderBy", "\"$key\""}, {"limitToLast", "2"}}, &error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(get("/lista", *last).size(), 2u);
    EXPECT_TRUE(get("/lista", *last).contains("k4"));
    // The wire form round-trips.
    const Query q = wireQuery(R"({"sp":1,"sin":true,"ep":5,"en":"[MIN_NAME]","ein":false,"i":"a/b"})");
    // Compares the two wire forms with each other, not with the input text, so the key order or
    // spacing of that text does not matter.
    EXPECT_EQ(Query::fromWire(q.toWire())->toWire(), q.toWire());
}

TEST_F(Queries, RefuseMalformedQueries)
{
    // In turn: not an object, an index that is no string, a dot in the index path, an object as
    // bound, limits of zero, below zero and as text, an unknown side, a flag that is no boolean,
    // and a number as bound where the index is the key.
    const std::vector<const char*> wire{
        R"([1])",      R"({"i":5})",   R"({"i":"a.b"})", R"({"sp":{"x":1}})",       R"({"l":0})",
        R"({"l":-1})", R"({"l":"3"})", R"({"vf":"x"})",  R"({"sin":"yes","sp":1})", R"({"i":".key","sp":1})"};
    for (const char* text : wire) {
        // Fresh for each text, so a message left by one refusal cannot satisfy the check for the
        // next.
        std::string error;
        EXPECT_FALSE(Query::fromWire(json::parse(text), &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    const std::vector<std::map<std::string, std::string>> rest{
        {{"equalTo", "1"}},  // no orderBy
        {{"orderBy", "Id"}}, // not JSON-quoted
        {{"orderBy", "\"Id\""}, {"limitToFirst", "x"}},
        {{"orderBy", "\"Id\""}, {"limitToFirst", "1"}, {"limitToLast", "1"}},
    };
    // The first parameter name labels a failure, so each entry needs at least one parameter.
    for (const auto& params : rest) {
        std::string error;
        EXPECT_FALSE(Query::fromRest(params, &error)) << params.begin()->first;
        EXPECT_FALSE(error.empty()) << params.begin()->first;
    }
}

} // namespace
} // namespace quorrel::server::tree::testing
