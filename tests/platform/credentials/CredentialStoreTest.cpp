// The protected credential store on a real Secret Service (gnome-keyring inside the private D-Bus
// session of scripts/with-test-session).

#include "QStringPrinter.h"
#include "ResultOf.h"

#include "platform/credentials/CredentialStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUuid>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorrel::test {
namespace {

using platform::credentials::CredentialError;
using platform::credentials::CredentialStore;
using platform::credentials::kPasswordKey;
using platform::credentials::kUserKey;

// Unwraps a result and turns a stored error into a test failure that lets the test run on. The
// fallback T{} of a failed read is an empty optional and equals std::nullopt, so the recorded
// failure is what tells an error from a missing entry. Calls that discard the value are there for
// this check alone.
template <typename T>
T valueOf(const platform::credentials::CredentialResult<T>& result)
{
    if (const auto* error = std::get_if<CredentialError>(&result)) {
        ADD_FAILURE() << error->message.toStdString();
        return T{};
    }
    return std::get<T>(result);
}

class CredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL() returns from SetUp as a fatal failure, and GoogleTest then leaves out the test
        // body, so no entry is touched outside the test session.
        if (std::getenv("QUORREL_TEST_SESSION") == nullptr)
            FAIL() << "needs a Secret Service: run under scripts/with-test-session";
    }

    // A profile of its own per test, so parallel runs never share entries.
    static QString freshProfile() { return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128); }
};

TEST_F(CredentialStoreTest, WrittenValuesComeBackUntilRemoved)
{
    CredentialStore store(CredentialStore::serviceNameForProfile(freshProfile()));
    // A key that was never written is a success holding no value, not an error.
    EXPECT_EQ(valueOf(resultOf(store.read(kUserKey))), std::nullopt);

    valueOf(resultOf(store.write(kUserKey, QStringLiteral("ana@example.com"))));
    // The emoji lies outside the 16-bit range, so it takes two QString units and four UTF-8 bytes
    // and would show a lossy conversion.
    valueOf(resultOf(store.write(kPasswordKey, QStringLiteral("contraseña ñ € 🎁"))));
    EXPECT_EQ(valueOf(resultOf(store.read(kUserKey))), QStringLiteral("ana@example.com"));
    EXPECT_EQ(valueOf(resultOf(store.read(kPasswordKey))), QStringLiteral("contraseña ñ € 🎁"));

    // A second write to the same key replaces the value.
    valueOf(resultOf(store.write(kPasswordKey, QStringLiteral("nueva"))));
    EXPECT_EQ(valueOf(resultOf(store.read(kPasswordKey))), QStringLiteral("nueva"));

    valueOf(resultOf(store.remove(kPasswordKey)));
    EXPECT_EQ(valueOf(resultOf(store.read(kPasswordKey))), std::nullopt);
    valueOf(resultOf(store.remove(kPasswordKey))); // already gone: still fine
    EXPECT_EQ(valueOf(resultOf(store.read(kUserKey))), QStringLiteral("ana@example.com"));
    valueOf(resultOf(store.remove(kUserKey)));
}

TEST_F(CredentialStoreTest, ProfilesKeepSeparateEntries)
{
    const QString profile = freshProfile();
    CredentialStore first(CredentialStore::serviceNameForProfile(profile + QStringLiteral("-a")));
    CredentialStore second(CredentialStore::serviceNameForProfile(profile + QStringLiteral("-b")));
    valueOf(resultOf(first.write(kUserKey, QStringLiteral("ana@example.com"))));
    valueOf(resultOf(second.write(kUserKey, QStringLiteral("luis@example.com"))));
    EXPECT_EQ(valueOf(resultOf(first.read(kUserKey))), QStringLiteral("ana@example.com"));
    EXPECT_EQ(valueOf(resultOf(second.read(kUserKey))), QStringLiteral("luis@example.com"));
    valueOf(resultOf(first.remove(kUserKey)));
    valueOf(resultOf(second.remove(kUserKey)));
}

TEST_F(CredentialStoreTest, PasswordIsNotWrittenToDiskInTheClear)
{
    // The random part makes a match in some unrelated file practically impossible.
    const QString password = QStringLiteral("clave-") + QUuid::createUuid().toString(QUuid::Id128);
    CredentialStore store(CredentialStore::serviceNameForProfile(freshProfile()));
    valueOf(resultOf(store.write(kPasswordKey, password)));

    // HOME must be set, and the keyring must keep its files below it.
    const std::filesystem::path home = std::getenv("HOME");
    int filesSeen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (!entry.is_regular_file())
            continue;
        ++filesSeen;
        std::ifstream in(entry.path(), std::ios::binary);
        // The inner parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(password.toStdString()), std::string::npos) << entry.path();
    }
    // Without this check an empty directory would pass, as the loop would have compared nothing.
    EXPECT_GT(filesSeen, 0) << "the keyring wrote nothing under " << home;
    // Removed only after the scan, so the entry still exists while the files are read.
    valueOf(resultOf(store.remove(kPasswordKey)));
}

} // namespace
} // namespace quorrel::test
