// quorrelctl records: reads one record in any accepted JSON form and prints its exact stored form.

#include "CommandGroup.h"

#include "records/JsonForm.h"

#include <functional>
#include <map>

namespace quorrel::ctl {
namespace {

using namespace quorrel::records;

// Each entry parses the text into a record and serialises it again. The keys are the kinds
// accepted on the command line; the usage texts here and in main.cpp are written out separately,
// so a new kind must be added to them too.
const std::map<std::string, std::function<std::string(const std::string&)>> normalizers = {
    {"user", [](const std::string& text) { return ToJson(UserFromJson(text)); }},
    {"group", [](const std::string& text) { return ToJson(GroupFromJson(text)); }},
    {"chat", [](const std::string& text) { return ToJson(ChatFromJson(text)); }},
    {"message", [](const std::string& text) { return ToJson(MessageFromJson(text)); }},
    {"messages-list", [](const std::string& text) { return ToJson(MessagesListFromJson(text)); }},
};

} // namespace

int RecordsMain(const Args& args)
{
    const std::string usage = "records normalize {user|group|chat|message|messages-list} [FILE]";
    // The size test comes first, so args[0] and args[1] exist when they are read.
    if (args.size() < 2 || args[0] != "normalize")
        throw UsageError("expected: " + usage);
    auto normalizer = normalizers.find(args[1]);
    if (normalizer == normalizers.end())
        throw UsageError("unknown record kind \"" + args[1] + "\"");
    ExpectAtMost(args, 3, usage);
    // Without a FILE, index 2 is absent and standard input is read. Output starts only after the
    // conversion has succeeded.
    WriteOutput(std::nullopt, normalizer->second(ReadInput(Positional(args, 2))) + "\n");
    return 0;
}

} // namespace quorrel::ctl
