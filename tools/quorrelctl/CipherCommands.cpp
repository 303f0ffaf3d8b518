// quorrelctl cipher: the message-content cipher with the configured key.

#include "CommandGroup.h"

#include "cipher/EncryptionUtil.h"
#include "platform/config/AppConfig.h"

#include <filesystem>

namespace quorrel::ctl {

int CipherMain(const Args& arguments)
{
    const std::string usage = "cipher {encrypt|decrypt} [FILE] [--config FILE]";
    Args args = arguments;
    auto configFile = TakeOption(args, "--config");
    if (args.empty() || (args[0] != "encrypt" && args[0] != "decrypt"))
        throw UsageError("expected: " + usage);
    ExpectAtMost(args, 2, usage);

    // The key comes from the same place the app takes it: defaults, the file, then the environment.
    config::LoadOptions options;
    options.dataFolder = std::filesystem::current_path();
    if (configFile)
        options.configFile = *configFile;
    EncryptionUtil::SetKey(config::LoadAppConfig(options).cipherKey);

    std::string input = ReadInputLine(Positional(args, 1));
    std::string output = args[0] == "encrypt" ? EncryptionUtil::Encrypt(input) : EncryptionUtil::Decrypt(input);
    WriteOutput(std::nullopt, output + "\n");
    return 0;
}

} // namespace quorrel::ctl
