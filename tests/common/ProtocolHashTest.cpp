#include "common/ProtocolHash.h"

#include <gtest/gtest.h>

namespace quorrel::common {
namespace {

using nlohmann::json;

// Hashes the client SDK sent in recorded sessions, for values it had cached.
TEST(ProtocolHash, MatchesTheRecordedHashes)
{
    struct Case {
        const char* name;
        json value;
        const char* hash;
    };
    const json lista = json::parse(R"({"k1":{"Id":"u1"},"-P9UYmtMgnhZ5DRsD1Gp":{"Id":"u5","nombre":"Dani"}})");
    json listaAfterPush = lista;
    listaAfterPush["k9"] = {{"Id", "u9"}};
    const std::vector<Case> cases{
        {"null", nullptr, ""},
        {"empty object", json::object(), ""},
        {"object of nulls", {{"a", nullptr}}, ""},
        {"integer 1", 1, "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="},
        {"double 1.0", 1.0, "YPVfR2bXt/lcDjiQZ8pOkAd3qkQ="},
        {"integer 2", 2, "WtSt2Xo3L0JtPuArzQHofPrZOuU="},
        {"list on reconnect", lista, "z1aSC2w7Wtg/8j1I0nMyVT7WMWQ="},
        {"list after a push", listaAfterPush, "pOFvovnK+kOvWPBmtzAW8qDzu04="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(protocolHash(c.value), c.hash) << c.name;
}

TEST(ProtocolHash, BuildsLeavesAndObjectsFromTheCanonicalText)
{
    EXPECT_EQ(protocolHash(1), sha1Base64("number:3ff0000000000000"));
    EXPECT_EQ(protocolHash(-0.5), sha1Base64("number:bfe0000000000000"));
    EXPECT_EQ(protocolHash("h\xC3\xA9"), sha1Base64("string:h\xC3\xA9"));
    EXPECT_EQ(protocolHash(false), sha1Base64("boolean:false"));
    // Children in key order (integer keys first, numerically), empty children skipped.
    const json object = {{"b", true}, {"10", "x"}, {"9", "y"}, {"gone", json::object()}};
    EXPECT_EQ(protocolHash(object),
              sha1Base64(":9:" + protocolHash("y") + ":10:" + protocolHash("x") + ":b:" + protocolHash(true)));
    // A list hashes as the object the tree stores it as.
    EXPECT_EQ(protocolHash(json::array({"a", "b"})), protocolHash(json{{"0", "a"}, {"1", "b"}}));
}

} // namespace
} // namespace quorrel::common
