/*
 * Reads a .ts file in one forward pass and flattens it into a list: the last context name seen is
 * stamped on each message that follows it. A file that won't open or XML that doesn't parse is
 * reported as a non-fatal gtest failure, so the caller still gets whatever was read up to that
 * point.
 */
#pragma once
// The messages of a Qt Linguist catalogue (.ts): context, Spanish source, translation and its type.

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace quorrel::tests {

struct Message {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

inline std::vector<Message> readCatalogue(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Added as soon as the element opens, so that the source and translation elements
            // inside it fill in the last entry.
            messages.push_back({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !messages.empty()) {
            messages.back().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !messages.empty()) {
            // The attributes are taken before the text, because readElementText moves the reader
            // on to the end element, which has none.
            messages.back().type = xml.attributes().value(QLatin1String("type")).toString();
            messages.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

} // namespace quorrel::tests
