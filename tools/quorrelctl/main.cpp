// quorrelctl: the operator's and developer's command line. Each command group lives in its own file;
// this file only dispatches to them.

#include "CommandGroup.h"

#include "common/Log.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace quorrel::ctl {
int RecordsMain(const Args& args);
int CipherMain(const Args& args);
int VoiceMain(const Args& args);
int DrawMain(const Args& args);
int CacheMain(const Args& args);
int TreeMain(const Args& args);
int AccountsMain(const Args& args);
} // namespace quorrel::ctl

namespace {

struct CommandGroupEntry {
    const char* name;
    quorrel::ctl::GroupMain run;
    const char* usage;
};

// To add a command group: write tools/quorrelctl/<Name>Commands.cpp defining
// `int quorrel::ctl::<Name>Main(const Args&)`, declare it above, add one line to this table, and
// add the file to quorrelctl's sources in tools/quorrelctl/CMakeLists.txt.
constexpr CommandGroupEntry commandGroups[] = {
    {"records", quorrel::ctl::RecordsMain, "records normalize {user|group|chat|message|messages-list} [FILE]"},
    {"cipher", quorrel::ctl::CipherMain, "cipher {encrypt|decrypt} [FILE] [--config FILE]"},
    {"voice", quorrel::ctl::VoiceMain, "voice encode IN.wav | voice decode [-o OUT.wav] [FILE]"},
    {"draw", quorrel::ctl::DrawMain, "draw <count> [--seed <seed>] [--exclude <giver>:<receiver>]..."},
    {"cache", quorrel::ctl::CacheMain, "cache dump DIR"},
    {"accounts", quorrel::ctl::AccountsMain,
     "accounts {list | verify EMAIL | disable EMAIL | enable EMAIL} [--data DIR]"},
    {"tree", quorrel::ctl::TreeMain,
     "tree {get|set|update|delete} PATH [JSON] | tree {export|import} [FILE] [--server URL] [--data DIR|--token T]"},
};

// Debug lines are for developers: shown only with QUORREL_DEBUG set, so output stays readable.
void quietDebugLines()
{
    if (std::getenv("QUORREL_DEBUG"))
        return;
    auto stderrSink = quorrel::log::setSink({});
    quorrel::log::setSink([stderrSink](quorrel::log::Level level, std::string_view text) {
        if (level != quorrel::log::Level::Debug)
            stderrSink(level, text);
    });
}

void printUsage(std::ostream& out)
{
    out << "usage: quorrelctl <group> <command> [arguments]\n";
    for (const auto& group : commandGroups)
        out << "  quorrelctl " << group.usage << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    quietDebugLines();
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        printUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    for (const auto& group : commandGroups) {
        if (group.name != std::string_view(argv[1]))
            continue;
        try {
            return group.run(quorrel::ctl::Args(argv + 2, argv + argc));
        } catch (const quorrel::ctl::UsageError& error) {
            std::cerr << "quorrelctl " << group.name << ": " << error.what() << "\nusage: quorrelctl " << group.usage
                      << "\n";
            return 2;
        } catch (const std::exception& error) {
            std::cerr << "quorrelctl " << group.name << ": " << error.what() << "\n";
            return 1;
        }
    }
    std::cerr << "quorrelctl: unknown command group \"" << argv[1] << "\"\n";
    printUsage(std::cerr);
    return 2;
}
