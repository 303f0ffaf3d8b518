#pragma once
// What every quorrelctl command group shares: its entry point's shape, argument errors, and
// reading the input / writing the output (standard streams unless a file is named).
// Commands run on the main thread only.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorrel::ctl {

// Arguments after the group's name, e.g. {"normalize", "user"} for `quorrelctl records normalize user`.
using Args = std::vector<std::string>;

// A group's entry point; returns the exit status. Throws UsageError for bad arguments and any
// std::exception for bad input; main turns both into a message and a non-zero status.
using GroupMain = int (*)(const Args& args);

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file, or standard input when `path` is none or "-".
[[nodiscard]] std::string ReadInput(const std::optional<std::string>& path);
// Like ReadInput, without one trailing line break (as `echo` adds).
[[nodiscard]] std::string ReadInputLine(const std::optional<std::string>& path);
// Writes `bytes` to the file, or to standard output when `path` is none or "-".
void WriteOutput(const std::optional<std::string>& path, const std::string& bytes);

// Removes "--name VALUE" from `args` and returns VALUE; none when absent. UsageError when VALUE is missing.
[[nodiscard]] std::optional<std::string> TakeOption(Args& args, const std::string& name);
// The positional argument at `index`, if present.
[[nodiscard]] std::optional<std::string> Positional(const Args& args, std::size_t index);
// UsageError unless `args` has at most `count` entries.
void ExpectAtMost(const Args& args, std::size_t count, const std::string& usage);

} // namespace quorrel::ctl
