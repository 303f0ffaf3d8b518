/*
 * Keeps one secret in a file of the data folder: 32 random bytes as hex, written once and read
 * back on later calls. loadOrCreateOperatorToken makes the file if needed, then reads it through
 * readOperatorToken, so the token returned is the one on disk.
 */
#include "server/app/OperatorToken.h"

#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorrel::server::app {

namespace {

std::string randomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    // RAND_bytes reports success only with 1; raw must not be used after any other result.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("cannot make the operator token: no random source");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // unsigned char keeps the index non-negative: byte 0xAF gives digits[10] and digits[15], so
    // "af".
    for (unsigned char c : raw) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

void writeNewToken(const std::filesystem::path& file, const std::string& token)
{
    // O_EXCL and mode 0600 from the start: the secret is never readable by others, not even briefly.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another creator got there first; its token stands and the caller reads it.
        if (errno == EEXIST) {
            return;
        }
        throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    std::string line = token + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file would be read as a valid token at the next start, so it is removed.
    if (!ok) {
        std::filesystem::remove(file);
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace

std::string readOperatorToken(const std::filesystem::path& dataDir)
{
    auto file = dataDir / kOperatorTokenFile;
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read the operator token " + file.string());
    }
    std::string token;
    std::getline(in, token);
    if (token.empty()) {
        throw std::runtime_error("the operator token file " + file.string() + " is empty");
    }
    return token;
}

std::string loadOrCreateOperatorToken(const std::filesystem::path& dataDir)
{
    auto file = dataDir / kOperatorTokenFile;
    if (!std::filesystem::exists(file)) {
        writeNewToken(file, randomHex(32));
    }
    return readOperatorToken(dataDir);
}

} // namespace quorrel::server::app
