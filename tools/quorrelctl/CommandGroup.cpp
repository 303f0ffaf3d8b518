/*
 * Gives the command groups their shared input, output and argument handling. An absent path or "-"
 * selects the standard streams; anything else is opened as a file in binary mode. Options are
 * meant to be taken out of the arguments first, because positions and the count limit are judged
 * on what remains. Problems with arguments throw UsageError, while failed reads and writes throw a
 * plain runtime_error.
 */
#include "CommandGroup.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace quorrel::ctl {
namespace {

bool isStandardStream(const std::optional<std::string>& path) { return !path || *path == "-"; }

} // namespace

std::string ReadInput(const std::optional<std::string>& path)
{
    if (isStandardStream(path))
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + *path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReadInputLine(const std::optional<std::string>& path)
{
    std::string text = ReadInput(path);
    // The two-character break is tested first, since it also ends in '\n' and would otherwise
    // leave a stray '\r'. One break at most goes: "a\n\n" becomes "a\n".
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

void WriteOutput(const std::optional<std::string>& path, const std::string& bytes)
{
    if (isStandardStream(path)) {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test makes a failure of buffered output show up here.
        std::cout.flush();
        if (!std::cout)
            throw std::runtime_error("cannot write to standard output");
        return;
    }
    std::ofstream file(*path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This also catches a file that could not be opened, because the stream stays failed through
    // the write.
    if (!file.flush())
        throw std::runtime_error("cannot write " + *path);
}

std::optional<std::string> TakeOption(Args& args, const std::string& name)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name)
            continue;
        // The next argument is taken as the value whatever it looks like, even if it starts with
        // dashes. Only the first occurrence is removed.
        if (i + 1 >= args.size())
            throw UsageError(name + " needs a value");
        std::string value = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + 2));
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> Positional(const Args& args, std::size_t index)
{
    return index < args.size() ? std::optional<std::string>(args[index]) : std::nullopt;
}

void ExpectAtMost(const Args& args, std::size_t count, const std::string& usage)
{
    if (args.size() > count)
        throw UsageError("unexpected argument \"" + args[count] + "\"; usage: " + usage);
}

} // namespace quorrel::ctl
