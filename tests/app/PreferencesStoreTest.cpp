// The preferences store keeps values across instances (restarts) and keeps profiles apart.
#include "platform/preferences/PreferencesStore.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using quorrel::preferences::kFirstTimeKey;
using quorrel::preferences::kThemeKey;
using quorrel::preferences::PreferencesStore;

namespace {

// Holds two profile names and deletes their files before and after each case, so a case starts
// with both profiles empty.
class PreferencesStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Profiles live under the user's config folder; test mode points it at a private folder.
        QStandardPaths::setTestModeEnabled(true);
        // A run that was cut short may have left files behind, and process ids come round again.
        wipe(ana);
        wipe(luis);
    }
    void TearDown() override
    {
        wipe(ana);
        wipe(luis);
    }
    // The temporary store is built just to learn the file's path. A missing file makes remove
    // return false, which is ignored, so wiping an unused profile is fine.
    static void wipe(const QString& profile) { QFile::remove(PreferencesStore(profile).location()); }

    // Test processes run side by side and share the test-mode folder: names of this process only.
    const QString ana = QStringLiteral("prefs-a-%1").arg(QCoreApplication::applicationPid());
    const QString luis = QStringLiteral("prefs-b-%1").arg(QCoreApplication::applicationPid());
};

TEST_F(PreferencesStoreTest, ValuesSurviveANewInstanceAndProfilesStayApart)
{
    {
        // This store is gone before the next one opens, so the values below cannot come from its
        // memory.
        PreferencesStore anaStore(ana);
        EXPECT_FALSE(anaStore.has(kThemeKey));
        EXPECT_EQ(anaStore.text(kThemeKey), std::nullopt);
        anaStore.setText(kThemeKey, "dark");
        anaStore.setInteger(kFirstTimeKey, 1);
    }
    PreferencesStore anaAgain(ana);
    EXPECT_EQ(anaAgain.text(kThemeKey), QString("dark"));
    EXPECT_EQ(anaAgain.integer(kFirstTimeKey), 1);

    PreferencesStore luisStore(luis);
    EXPECT_FALSE(luisStore.has(kThemeKey));
    EXPECT_FALSE(luisStore.has(kFirstTimeKey));
    EXPECT_NE(anaAgain.location(), luisStore.location());
    // Qt puts this folder name into its test-mode paths, so finding it shows that the user's real
    // settings were not touched.
    EXPECT_TRUE(anaAgain.location().contains(".qttest")) << anaAgain.location().toStdString();
}

TEST_F(PreferencesStoreTest, ATextThatIsNotANumberIsNoInteger)
{
    QTemporaryDir dir;
    auto store = PreferencesStore::atFile(dir.filePath("prefs.ini"));
    // The key exists, yet its text does not parse: has() is true while integer() is empty.
    store->setText(kFirstTimeKey, "yes");
    EXPECT_TRUE(store->has(kFirstTimeKey));
    EXPECT_EQ(store->integer(kFirstTimeKey), std::nullopt);
}

TEST(ProfileNameTest, OnlyPlainNamesAreProfiles)
{
    for (const char* good : {"ana", "Luis_2", "a-b", "x"})
        EXPECT_TRUE(PreferencesStore::isValidProfileName(good)) << good;
    // The last name has 34 plain digits, so length is the one thing wrong with it.
    for (const char* bad : {"", "../etc", "a b", "ana/luis", "ñandú", "0123456789012345678901234567890123"})
        EXPECT_FALSE(PreferencesStore::isValidProfileName(QString::fromUtf8(bad))) << bad;
}

} // namespace
