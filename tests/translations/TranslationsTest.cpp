// The English catalogue kept in the tree: complete, faithful to the %n of each text, and up to date
// with the sources (lupdate, run here as `update_translations` runs it, finds nothing to add or
// drop). A text the sources gain fails here until `update_translations` is built and it is
// translated.

#include "Catalogue.h"

#include "Catalogue.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using quorrel::tests::Message;
using quorrel::tests::readCatalogue;

// Serves both as the key for comparing two catalogues and as the label in failures. The context is
// part of it because the same Spanish text can stand in several contexts, each with its own
// translation.
std::string name(const Message& message) { return (message.context + " | " + message.source).toStdString(); }

// Finds markers such as %1 and %L1 and keeps their repeats but not their order. A translation may
// therefore turn "%1 de %2" into "%2 %1", but one that has "%1" once where the source has it twice
// compares as different.
std::multiset<QString> placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d+"));
    std::multiset<QString> found;
    for (const auto& match : marker.globalMatch(text))
        found.insert(match.captured());
    return found;
}

std::set<std::string> names(const std::vector<Message>& messages)
{
    std::set<std::string> all;
    for (const Message& message : messages)
        all.insert(name(message));
    return all;
}

TEST(TranslationsTest, EveryTextHasItsEnglishWithTheSamePlaceholders)
{
    const auto messages = readCatalogue(QStringLiteral(QUORREL_TS_FILE));
    ASSERT_FALSE(messages.empty());
    for (const Message& message : messages) {
        // A non-empty type of whatever kind fails, so an entry marked "vanished" is refused just
        // as an "unfinished" one is.
        EXPECT_TRUE(message.type.isEmpty()) << message.type.toStdString() << ": " << name(message);
        EXPECT_FALSE(message.translation.trimmed().isEmpty()) << "no English for: " << name(message);
        EXPECT_EQ(placeholders(message.translation), placeholders(message.source)) << name(message);
    }
}

TEST(TranslationsTest, LupdateFindsNoTextTheCatalogueLacksNorOneTheSourcesDropped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // lupdate rewrites the file it is given with -ts, so it works on a copy in a temporary folder
    // and the catalogue in the tree stays as it was.
    const QString copy = folder.filePath(QStringLiteral("quorrel_en.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORREL_TS_FILE), copy));
    // The argument list arrives as one string with '|' between the items, so a path with spaces in
    // it stays a single argument.
    QStringList arguments = QStringLiteral(QUORREL_LUPDATE_ARGUMENTS).split(QLatin1Char('|'));
    arguments << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    // With both channels merged, the readAll below also shows what lupdate wrote to standard
    // error.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(QUORREL_LUPDATE), arguments);
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    // Only context and source are compared, in both directions; changes to translations or types
    // play no part in this test.
    const auto kept = names(readCatalogue(QStringLiteral(QUORREL_TS_FILE)));
    const auto found = names(readCatalogue(copy));
    for (const std::string& text : found)
        EXPECT_TRUE(kept.contains(text)) << "not in the catalogue (build update_translations and translate it): "
                                         << text;
    for (const std::string& text : kept)
        EXPECT_TRUE(found.contains(text)) << "no longer in the sources (build update_translations): " << text;
}

} // namespace
