// quorrelctl run as a real process: output bytes, exit statuses and messages on bad input.
#include "messaging/cache/CacheMessages.h"
#include "voice/codec/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// One finished run: exit status, or -1 when the shell did not exit normally, and both output
// streams byte for byte.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool through the shell with its three standard streams redirected to files in a folder
// of the test's own, then reads them back.
class QuorrelctlTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path()
            / ("quorrelctl-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Single-quotes an argument for the shell, with inner quotes written as '\'', so that JSON,
    // spaces and paths arrive unchanged.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

    // Runs quorrelctl with `args`, `input` on standard input and `environment` ("NAME=value ...").
    Outcome run(const std::vector<std::string>& args, const std::string& input = "",
                const std::string& environment = "")
    {
        // Standard input is a file on every run, empty by default, so a command that reads it
        // meets the end at once and does not wait on a terminal.
        write(folder / "stdin", input);
        // env first drops a key set in the developer's shell, then applies the test's own
        // assignments. These are left unquoted so that the shell splits them into separate words.
        std::string command = "env -u QUORREL_CIPHER_KEY " + environment + " " + quoted(QUORRELCTL_PATH);
        for (const auto& arg : args)
            command += " " + quoted(arg);
        command += " < " + quoted((folder / "stdin").string()) + " > " + quoted((folder / "stdout").string()) + " 2> "
            + quoted((folder / "stderr").string());
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(folder / "stdout"), read(folder / "stderr")};
    }

    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
};

} // namespace

TEST_F(QuorrelctlTest, RecordsNormalizePrintsExactForm)
{
    // Members arrives as an object with index keys, out of order, and must leave as an array
    // sorted by index: "0" gives a, "1" gives b. The unknown field is dropped and absent ones get
    // their defaults.
    Outcome group = run({"records", "normalize", "group"}, R"({"State":1,"Members":{"1":"b","0":"a"},"extra":true})");
    EXPECT_EQ(group.status, 0) << group.err;
    EXPECT_EQ(group.out,
              R"({"IdGroup":"","GroupName":"","Members":["a","b"],"Chats":[],"AdminUser":"","State":1,)"
              R"("DrawDate":"","GiftDate":"","Pairings":[],"RealDrawDate":"","Presupuesto":""})"
              "\n");

    // Here the record comes from a named file, not from standard input. The missing audioFilter is
    // filled in as 0 and closes the object.
    write(folder / "m.json", R"({"audioPitch":0.5,"id":"m1"})");
    Outcome message = run({"records", "normalize", "message", (folder / "m.json").string()});
    EXPECT_NE(message.out.find(R"("audioPitch":0.5,"audioFilter":0})"), std::string::npos) << message.out;
}

TEST_F(QuorrelctlTest, BadInputAndBadArgumentsExitNonZeroWithMessage)
{
    Outcome bad = run({"records", "normalize", "user"}, "{\"Id\":");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_NE(bad.err.find("User: not valid JSON"), std::string::npos) << bad.err;

    // Bad arguments give 2, while bad data above gives 1, so scripts can tell the two apart.
    EXPECT_EQ(run({"records", "normalize", "planet"}).status, 2);
    EXPECT_EQ(run({"nothing"}).status, 2);
    Outcome draw = run({"draw", "tres"});
    EXPECT_EQ(draw.status, 2);
    EXPECT_NE(draw.err.find("N must be a whole number"), std::string::npos);
}

TEST_F(QuorrelctlTest, CipherRoundTripsWithConfiguredKey)
{
    const std::string key = "QUORREL_CIPHER_KEY=Abcdefghijklmnopqrstuvwxyz012345";
    Outcome encrypted = run({"cipher", "encrypt"}, "¡Feliz Navidad!\n", key);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out.size(), 65u); // 16 UTF-8 bytes: IV + 2 blocks = 64 characters, and a line break
    // The cipher text goes back with the line break the tool printed after it, as in a shell pipe,
    // so decrypting has to accept that.
    Outcome decrypted = run({"cipher", "decrypt"}, encrypted.out, key);
    EXPECT_EQ(decrypted.out, "¡Feliz Navidad!\n");

    // No key is passed and run() removes any inherited one, so the tool works with a key other
    // than the one above and must report that, not print garbage.
    Outcome wrongKey = run({"cipher", "decrypt"}, encrypted.out);
    EXPECT_EQ(wrongKey.status, 1);
    EXPECT_NE(wrongKey.err.find("does not decipher"), std::string::npos) << wrongKey.err;
    Outcome badKey = run({"cipher", "encrypt"}, "x", "QUORREL_CIPHER_KEY=short");
    EXPECT_EQ(badKey.status, 1);
    EXPECT_NE(badKey.err.find("cipher.key"), std::string::npos) << badKey.err;
}

TEST_F(QuorrelctlTest, VoiceEncodeResamplesAndDecodeWritesFloatWav)
{
    // One second of a 440 Hz tone at half amplitude, at half the sample rate expected after
    // decoding.
    std::vector<float> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 22050.0f);
    auto wav = quorrel::voice::WriteFloatWav(tone, 22050);
    write(folder / "in.wav", std::string(wav.begin(), wav.end()));

    Outcome encoded = run({"voice", "encode", (folder / "in.wav").string()});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    Outcome decoded = run({"voice", "decode", "-o", (folder / "out.wav").string()}, encoded.out);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    std::string out = read(folder / "out.wav");
    // The span only points into out, which must therefore stay alive and unchanged during the
    // call.
    auto samples =
        quorrel::voice::ReadMonoWav(std::span(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    // One second at 22050 samples must come back as one second at 44100. The margin of 64 samples,
    // about 1.5 ms, leaves room for resampling and codec edges.
    EXPECT_NEAR(double(samples.size()), 44100.0, 64.0);

    Outcome notSound = run({"voice", "encode", "-"}, "not a wav");
    EXPECT_EQ(notSound.status, 1);
    EXPECT_NE(notSound.err.find("not a sound file"), std::string::npos);
}

TEST_F(QuorrelctlTest, DrawPrintsOneGiverPerLine)
{
    Outcome draw = run({"draw", "3", "--seed", "11"});
    ASSERT_EQ(draw.status, 0) << draw.err;
    // Line i holds the giver of participant i, counted from 0. With three people and nobody giving
    // to themselves, just these two draws exist.
    EXPECT_TRUE(draw.out == "1\n2\n0\n" || draw.out == "2\n0\n1\n") << draw.out;
    // The same seed must repeat the same draw.
    EXPECT_EQ(run({"draw", "3", "--seed", "11"}).out, draw.out);
}

TEST_F(QuorrelctlTest, DrawHonoursExclusionsAndSaysWhenNoDrawIsPossible)
{
    // Of the two draws of three, only 0 -> 2 -> 1 -> 0 keeps 0 from giving to 1.
    for (const char* seed : {"1", "2", "3", "4"}) {
        // The pair reads giver:receiver. In the expected output 1 gives to 0, 2 to 1 and 0 to 2,
        // so 0 does not give to 1. Several seeds are tried because a single one could land on this
        // draw by chance.
        Outcome draw = run({"draw", "3", "--seed", seed, "--exclude", "0:1"});
        ASSERT_EQ(draw.status, 0) << draw.err;
        EXPECT_EQ(draw.out, "1\n2\n0\n") << "seed " << seed;
    }
    // With both pairs excluded, 0 has nobody left to give to. The arguments are well formed, so
    // this is a failed run with status 1.
    Outcome impossible = run({"draw", "3", "--exclude", "0:1", "--exclude", "0:2"});
    EXPECT_EQ(impossible.status, 1);
    EXPECT_TRUE(impossible.out.empty());
    EXPECT_NE(impossible.err.find("No hay ningún sorteo posible con estas exclusiones"), std::string::npos);
    // A wrong separator, a participant beyond 0 to 2 and a name that is no number are all argument
    // errors.
    for (const char* bad : {"0-1", "0:3", "x:1"})
        EXPECT_EQ(run({"draw", "3", "--exclude", bad}).status, 2) << bad;
}

TEST_F(QuorrelctlTest, CacheDumpListsMessagesAndLeavesBadFilesAlone)
{
    {
        // The inner block destroys the cache object before the tool opens the same folder.
        CacheMessages cache(folder);
        Message message("hola", "u1", "Ana", "24/12/2026 20:15:00", "c1", "text");
        message.id = "m1";
        cache.AddMessage(message);
    }
    Outcome dump = run({"cache", "dump", folder.string()});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The literal is 20 characters long, which fixes id and content as the first two fields of the
    // line.
    EXPECT_EQ(dump.out.substr(0, 20), R"({"id":"m1","content")");
    // The message's text must not appear in readable form in the dump.
    EXPECT_EQ(dump.out.find("hola"), std::string::npos);

    write(folder / "messages.json", "{broken");
    Outcome broken = run({"cache", "dump", folder.string()});
    EXPECT_EQ(broken.status, 1);
    // The damaged file must survive byte for byte: a dump only reads, and writing an empty cache
    // back would lose what could still be recovered.
    EXPECT_EQ(read(folder / "messages.json"), "{broken");
}
