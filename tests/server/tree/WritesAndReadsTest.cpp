/*
 * Covers plain writes and reads of the tree: how set and merge shape what is stored, what each
 * reply reports, and which input is refused. Most tests write through the fixture's helpers and
 * read back the tree or the reply; tables hold the cases where only input and outcome differ.
 * Refused writes must leave the tree as it was. The last test sends requests prepared in advance
 * through the engine and expects the results of direct ones.
 */
#include "EngineFixture.h"

#include "common/TreePath.h"

namespace quorrel::server::tree::testing {
namespace {

using nlohmann::json;

class WritesAndReads : public EngineFixture {};

// Holds only pointers, so the path and the text must outlive it. Literals do; built strings need a
// named variable.
struct Write {
    bool isMerge;
    const char* path;
    const char* value; // JSON text
};

Write setAt(const char* path, const char* value) { return {false, path, value}; }
Write mergeAt(const char* path, const char* value) { return {true, path, value}; }

TEST_F(WritesAndReads, ApplyTheDatabaseSemantics)
{
    struct Case {
        const char* name;
        std::vector<Write> writes;
        const char* tree; // the whole tree afterwards, JSON text
    };
    // In the pruning case, removing c empties b, then a, and finally the root, which reads as
    // null. In the list case, the null at index 1 is not stored, so the keys are 0 and 2. In the
    // case with relative paths, c/d was the only child of c, so c goes with it.
    const std::vector<Case> cases{
        {"set replaces a node", {setAt("/a", R"({"b":1,"c":2})"), setAt("/a", R"({"d":3})")}, R"({"a":{"d":3}})"},
        {"set below creates the chain", {setAt("/a/b/c", "1")}, R"({"a":{"b":{"c":1}}})"},
        {"set below a leaf replaces it", {setAt("/a", "5"), setAt("/a/b", "1")}, R"({"a":{"b":1}})"},
        {"null removes and prunes",
         {setAt("/a/b/c", "1"), setAt("/a/d", "2"), setAt("/a/d", "null"), setAt("/a/b/c", "null")},
         "null"},
        {"empty object removes", {setAt("/a", R"({"b":1})"), setAt("/a/b", "{}")}, "null"},
        {"empty objects are never stored", {setAt("/a", R"({"b":{},"c":{"d":[]},"e":1})")}, R"({"a":{"e":1}})"},
        {"lists become numbered children",
         {setAt("/l", R"(["x",null,{"y":[1,2]}])")},
         R"({"l":{"0":"x","2":{"y":{"0":1,"1":2}}}})"},
        {"merge writes relative paths",
         {setAt("/x/upd", R"({"a":1,"c":{"d":3}})"), mergeAt("/x/upd", R"({"a":5,"c/d":null,"e":"nuevo"})")},
         R"({"x":{"upd":{"a":5,"e":"nuevo"}}})"},
        {"merge keeps untouched children",
         {setAt("/m", R"({"a":1,"b":2})"), mergeAt("/m", R"({"b":3})")},
         R"({"m":{"a":1,"b":3}})"},
        {"merge at the root", {mergeAt("/", R"({"p/q":1,"r":true})")}, R"({"p":{"q":1},"r":true})"},
        {"empty merge changes nothing", {setAt("/a", "1"), mergeAt("/a", "{}")}, R"({"a":1})"},
        {"scalars of every kind",
         {setAt("/s", R"({"n":-1.5,"t":true,"f":false,"s":"ñ","i":9007199254740991})")},
         R"({"s":{"n":-1.5,"t":true,"f":false,"s":"ñ","i":9007199254740991}})"},
        {"root set", {setAt("/a", "1"), setAt("/", R"({"b":2})")}, R"({"b":2})"},
    };
    for (const auto& c : cases) {
        // Clears the whole tree, so no case sees what an earlier one stored.
        ASSERT_TRUE(set("/", nullptr).status.ok());
        for (const auto& w : c.writes) {
            const WriteResult result =
                w.isMerge ? merge(w.path, json::parse(w.value)) : set(w.path, json::parse(w.value));
            ASSERT_TRUE(result.status.ok()) << c.name << ": " << result.status.message;
        }
        // Comparing from the root also catches nodes left behind outside the written path.
        EXPECT_EQ(get("/"), json::parse(c.tree)) << c.name;
    }
}

TEST_F(WritesAndReads, GetReadsNodesAndShallowNames)
{
    ASSERT_TRUE(set("/g", R"({"a":{"b":1},"c":"x"})"_json).status.ok());
    EXPECT_EQ(get("/g/a/b"), 1);
    EXPECT_EQ(get("/g/missing"), nullptr);
    // Reading below a leaf gives null, just like a missing node, and is no error.
    EXPECT_EQ(get("/g/c/below-a-leaf"), nullptr);
    // Shallow reads put true in place of each child's value, whether it is a subtree or a leaf. A
    // leaf itself comes back as its value.
    EXPECT_EQ(engine->getShallow(alice(), "/g").value, R"({"a":true,"c":true})"_json);
    EXPECT_EQ(engine->getShallow(alice(), "/g/c").value, "x");
}

TEST_F(WritesAndReads, WriteReportsWhatWasStored)
{
    nowMs = 1234;
    // The reply shows the stored form: the list as numbered children, the timestamp resolved to
    // 1234 and the null field dropped.
    EXPECT_EQ(set("/w", R"({"l":["a"],"t":{".sv":"timestamp"},"gone":null})"_json).value,
              R"({"l":{"0":"a"},"t":1234})"_json);
    // A merge reports its paths as they were given and keeps the null, which here stands for a
    // removal.
    EXPECT_EQ(merge("/w", R"({"l/1":"b","x":null})"_json).value, R"({"l/1":"b","x":null})"_json);
}

// Every violation is an error reply; nothing is stored and nothing crashes.
TEST_F(WritesAndReads, RefusesBadWrites)
{
    // Exactly 32 keys, the deepest path allowed. It is used both for the refusals one level
    // further down and for the accepted write at the end.
    std::string deepPath;
    for (int i = 0; i < 32; ++i)
        deepPath += "/k";
    json deepValue = 1;
    // Builds 32 nested levels, which fit by themselves but reach 33 once written below /a.
    for (int i = 0; i < 32; ++i)
        deepValue = json{{"k", deepValue}};
    struct Case {
        const char* name;
        Write write;
        StatusCode code;
    };
    // Named because the cases keep only the character pointer; a temporary would be gone before
    // the loop reads it.
    const std::string deepPathChild = deepPath + "/k";
    const std::string deepText = deepValue.dump();
    // A hostile client's value, far deeper than any walk of it may recurse.
    const std::string hostile = std::string(200'000, '[') + std::string(200'000, ']');
    const std::string hostileMerge = R"({"a":)" + hostile + "}";
    // The code depends on where the fault sits. A forbidden character gives InvalidPath in a path,
    // including the relative paths of a merge, but InvalidKey inside a value. Likewise, 33 levels
    // give InvalidPath when the path alone is too long and InvalidData when the value reaches too
    // deep. The paths b and b/c overlap because one write would decide the other's outcome.
    const std::vector<Case> cases{
        {"dot in path", setAt("/a.b", "1"), StatusCode::InvalidPath},
        {"bracket in path", setAt("/a[0]", "1"), StatusCode::InvalidPath},
        {"broken UTF-8 in path", setAt("/a\xFF", "1"), StatusCode::InvalidPath},
        {"dollar key in value", setAt("/a", R"({"$b":1})"), StatusCode::InvalidKey},
        {"hash key deep in value", setAt("/a", R"({"b":{"c#":1}})"), StatusCode::InvalidKey},
        {"slash key in value", setAt("/a", R"({"b/c":1})"), StatusCode::InvalidKey},
        {"path deeper than 32", setAt(deepPathChild.c_str(), "1"), StatusCode::InvalidPath},
        {"value reaching below depth 32", setAt("/a", deepText.c_str()), StatusCode::InvalidData},
        {"hostile nesting", setAt("/a", hostile.c_str()), StatusCode::InvalidData},
        {"hostile nesting in a merge", mergeAt("/a", hostileMerge.c_str()), StatusCode::InvalidData},
        {"unknown server value", setAt("/a", R"({".sv":"later"})"), StatusCode::InvalidData},
        {"merge of a non-object", mergeAt("/a", "[1]"), StatusCode::InvalidData},
        {"merge with overlapping paths", mergeAt("/a", R"({"b":1,"b/c":2})"), StatusCode::InvalidData},
        {"merge with a bad path", mergeAt("/a", R"({"b.c":1})"), StatusCode::InvalidPath},
        {"merge too deep", mergeAt(deepPath.c_str(), R"({"k":1})"), StatusCode::InvalidPath},
    };
    for (const auto& c : cases) {
        const WriteResult result = c.write.isMerge ? merge(c.write.path, json::parse(c.write.value))
                                                   : set(c.write.path, json::parse(c.write.value));
        EXPECT_EQ(result.status.code, c.code) << c.name << ": " << result.status.message;
        EXPECT_FALSE(result.status.message.empty()) << c.name;
    }
    // One check after the loop is enough, since anything stored by any of the cases would still
    // show at the root.
    EXPECT_EQ(get("/"), nullptr);
    EXPECT_TRUE(set(deepPath, 1).status.ok()) << "exactly 32 keys are allowed";
}

TEST_F(WritesAndReads, BoundsSizes)
{
    EngineOptions options;
    // Small limits let short values cross them. The two are separate: one bounds a whole write,
    // the other a single string.
    options.limits.maxWriteBytes = 1000;
    options.limits.maxStringBytes = 100;
    open(options);
    // One byte past the string limit; the accepted write further down uses exactly 100.
    EXPECT_EQ(set("/a", std::string(101, 'x')).status.code, StatusCode::TooBig);
    EXPECT_EQ(set("/a", json{{"b", {{"c", std::string(101, 'x')}}}}).status.code, StatusCode::TooBig);
    json wide = json::object();
    // The 200 entries make about 1980 bytes of JSON text, well above 1000, while no single string
    // comes near its own limit.
    for (int i = 0; i < 200; ++i)
        wide["k" + std::to_string(i)] = i;
    EXPECT_EQ(set("/a", wide).status.code, StatusCode::TooBig);
    EXPECT_EQ(merge("/a", wide).status.code, StatusCode::TooBig);
    EXPECT_TRUE(set("/a", std::string(100, 'x')).status.ok());
    EXPECT_EQ(get("/a"), std::string(100, 'x'));
}

TEST_F(WritesAndReads, ChildrenFollowKeyOrder)
{
    // Keys that are integers come first, in numeric order, so 9 precedes 10 although text order
    // would swap them. 2147483648 is one more than a signed 32-bit integer holds and sorts as
    // text. The full order is -1, 9, 10, -P9U, 2147483648, a, b.
    ASSERT_TRUE(set("/k", R"({"b":1,"10":1,"9":1,"-1":1,"a":1,"-P9U":1,"2147483648":1})"_json).status.ok());
    // Comparing JSON objects ignores the order of their keys, so the order is checked through
    // limits: the first four here and the last three below cover all seven keys.
    json first = get("/k", wireQuery(R"({"l":4,"vf":"l","i":".key"})"));
    EXPECT_EQ(first, R"({"-1":1,"9":1,"10":1,"-P9U":1})"_json);
    json last = get("/k", wireQuery(R"({"l":3,"vf":"r","i":".key"})"));
    EXPECT_EQ(last, R"({"2147483648":1,"a":1,"b":1})"_json);
}

// A request prepared ahead (outside the caller's own lock) is applied like a direct one: checks
// and refusals are the same, and server values resolve when it is applied, not when prepared.
TEST_F(WritesAndReads, PreparedRequestsApplyLikeDirectOnes)
{
    // Takes the request by value and moves it into the engine, so each prepared request is used
    // once.
    const auto apply = [&](PreparedRequest request, bool isMerge) {
        std::promise<WriteResult> done;
        const auto callback = [&done](WriteResult r) { done.set_value(std::move(r)); };
        if (isMerge)
            engine->merge(1, alice(), std::move(request), callback);
        else
            engine->set(1, alice(), std::move(request), std::nullopt, callback);
        // Waits for the reply, which also keeps done alive until the callback has used it.
        return done.get_future().get();
    };
    PreparedRequest stamped = engine->prepareSet("/p/when", R"({".sv":"timestamp"})"_json);
    PreparedRequest plain = engine->prepareMerge("/p", R"({"a":[1,2],"b/c":"x"})"_json);
    // Moves the clock between preparing and applying, so a timestamp fixed too early would differ
    // from the nowMs expected below.
    nowMs += 5000;
    ASSERT_TRUE(apply(std::move(stamped), false).status.ok());
    const WriteResult merged = apply(std::move(plain), true);
    ASSERT_TRUE(merged.status.ok());
    EXPECT_EQ(merged.value, R"({"a":{"0":1,"1":2},"b/c":"x"})"_json);
    EXPECT_EQ(get("/p"), json({{"when", nowMs}, {"a", {{"0", 1}, {"1", 2}}}, {"b", {{"c", "x"}}}}));

    // Preparing bad input does not fail by itself; the refusal arrives in the reply once the
    // request is applied.
    EXPECT_EQ(apply(engine->prepareSet("/p/a.b", 1), false).status.code, StatusCode::InvalidPath);
    EXPECT_EQ(apply(engine->prepareMerge("/p", R"({"x":1,"x/y":2})"_json), true).status.code, StatusCode::InvalidData);
    EXPECT_EQ(apply(engine->prepareSet("/p", 1), true).status.code, StatusCode::InvalidData)
        << "a set given as an update";
    EXPECT_EQ(apply(PreparedRequest(), false).status.code, StatusCode::InvalidData) << "nothing prepared";
    EXPECT_EQ(get("/p/when"), nowMs) << "refused requests changed nothing";
}

} // namespace
} // namespace quorrel::server::tree::testing
