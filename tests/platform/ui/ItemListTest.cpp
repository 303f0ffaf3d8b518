// The item list model: rows made from templates, checked by Qt's model tester on every change.

#include "platform/ui/ItemList.h"
#include "platform/ui/Text.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using quorrel::ui::ItemList;
using quorrel::ui::Text;

namespace {

// Gives every test an empty list with two templates, both making Text items so that rows can be
// read back by their text.
class ItemListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they are static like the
        // application itself and outlive each test.
        static int argc = 1;
        static char name[] = "ui_model_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    void SetUp() override
    {
        list.setTemplate("group", [] { return new Text("GroupItem"); });
        list.setTemplate("separator", [] { return new Text("Separator"); });
    }

    // The names of the rows' texts, in row order.
    QStringList texts() const
    {
        QStringList result;
        // The item is used without a null check, so each row must hold a Text, as both templates
        // ensure.
        for (int row = 0; row < list.count(); ++row)
            result << list.itemAt<Text>(row)->text();
        return result;
    }

    // A row of -1 appends. The template must be registered, since instantiate returns null for an
    // unknown name and the item is used at once.
    Text* add(const QString& text, int row = -1, const QString& templateName = "group")
    {
        auto* item = qobject_cast<Text*>(list.instantiate(templateName, row));
        item->setText(text);
        return item;
    }

    ItemList list{"GridGroups"};
    // Declared after the list so that it is built on a finished model and destroyed first. In
    // Fatal mode a breach of Qt's model rules aborts the run, even where no expectation looks.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ItemListTest, InstantiatesFromTemplatesAtTheGivenRow)
{
    QSignalSpy countChanged(&list, &ItemList::countChanged);
    add("b");
    add("a", 0);
    // A row past the end appends. The list grows as b, then a b, then a b d, and c at row 2 lands
    // between b and d.
    add("d", 99);
    add("c", 2, "separator");
    EXPECT_EQ(texts(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(list.templateOf(2), "separator");
    EXPECT_EQ(list.at(0)->parent(), &list);
    EXPECT_EQ(countChanged.count(), 4);

    const QModelIndex third = list.index(2);
    EXPECT_EQ(list.data(third, ItemList::TemplateRole).toString(), "separator");
    EXPECT_EQ(list.data(third, ItemList::ItemRole).value<QObject*>(), list.at(2));
    EXPECT_EQ(list.roleNames().value(ItemList::ItemRole), "item");
}

TEST_F(ItemListTest, UnknownTemplateInsertsNothing)
{
    EXPECT_EQ(list.instantiate("chat"), nullptr);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(ItemListTest, MovesUpAndDown)
{
    for (const char* text : {"a", "b", "c", "d"})
        add(text);
    // The second argument is the row the item ends up in: moving 0 to 3 puts a last. Qt's
    // beginMoveRows counts differently for a downward move, where its destination would be 4.
    EXPECT_TRUE(list.move(0, 3));
    EXPECT_EQ(texts(), (QStringList{"b", "c", "d", "a"}));
    EXPECT_TRUE(list.move(3, 1));
    EXPECT_EQ(texts(), (QStringList{"b", "a", "c", "d"}));
    // Moving a row onto itself succeeds without a change, while row 4 of four and row -1 are
    // refused and leave the order alone.
    EXPECT_TRUE(list.move(2, 2));
    EXPECT_FALSE(list.move(0, 4));
    EXPECT_FALSE(list.move(-1, 0));
    EXPECT_EQ(texts(), (QStringList{"b", "a", "c", "d"}));
}

TEST_F(ItemListTest, RemoveAndClearDeleteTheItemsLater)
{
    add("a");
    QPointer<Text> b = add("b");
    add("c");
    EXPECT_TRUE(list.remove(b.data()));
    EXPECT_FALSE(list.remove(7));
    EXPECT_EQ(texts(), (QStringList{"a", "c"}));
    EXPECT_FALSE(b.isNull()); // a delegate may still hold it until the loop runs
    // No event loop runs in this test, so the deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());

    QPointer<QObject> a = list.at(0);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    // Clearing an empty list must also satisfy the model tester.
    list.clear();
}

} // namespace
