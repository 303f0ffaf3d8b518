// Every named element of the main screen has an item in the real design, bound both ways.

#include "DesignFixture.h"

#include <QMetaProperty>

#include <vector>

namespace {

// The named elements of the main screen: its QObject pointer properties.
std::vector<QObject*> namedElements(MainScreen& screen) {
    std::vector<QObject*> elements;
    const QMetaObject* meta = screen.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        if (auto* element = meta->property(i).read(&screen).value<QObject*>())
            elements.push_back(element);
    return elements;
}

using DesignTest = DesignFixture;

TEST_F(DesignTest, EveryNamedElementHasAnItemThatFollowsItsVisibility) {
    load();
    const auto elements = namedElements(screen());
    ASSERT_GT(elements.size(), 40u);
    for (QObject* element : elements)
        element->setProperty("visible", true);
    settle();

    for (QObject* element : elements) {
        const QString name = element->objectName();
        QQuickItem* item = findItem(name);
        ASSERT_NE(item, nullptr) << "no item bound to " << name.toStdString();
        EXPECT_TRUE(item->isVisible()) << name.toStdString();
        element->setProperty("visible", false);
        EXPECT_FALSE(item->isVisible()) << name.toStdString();
        element->setProperty("visible", true);
    }
}

TEST_F(DesignTest, EveryButtonItemClicksItsElement) {
    load();
    const QMetaObject* meta = screen().metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        auto* button = qobject_cast<quorrel::ui::Button*>(meta->property(i).read(&screen()).value<QObject*>());
        if (!button)
            continue;
        int clicks = 0;
        button->addListener([&] { ++clicks; });
        QQuickItem* item = findItem(button->objectName());
        ASSERT_NE(item, nullptr);
        QMetaObject::invokeMethod(item, "activate");
        EXPECT_EQ(clicks, 1) << button->objectName().toStdString();
        button->removeAllListeners();
    }
}

TEST_F(DesignTest, SignInPanelTakesTapsAndTyping) {
    load();
    screen().PanelLogin->setVisible(true);
    settle();
    int logins = 0;
    screen().BtLogin->addListener([&] { ++logins; });
    QString submitted;
    screen().PasswordText->addSubmitListener([&](const QString& text) { submitted = text; });

    auto centre = [&](const char* name) {
        QQuickItem* item = findItem(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseClick(window, Qt::LeftButton, {}, centre("EmailText"));
    for (const char c : QByteArray("ana@ejemplo.es"))
        QTest::keyClick(window, c);
    EXPECT_EQ(screen().EmailText->text(), "ana@ejemplo.es");

    QTest::mouseClick(window, Qt::LeftButton, {}, centre("PasswordText"));
    for (const char c : QByteArray("secreto1"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(submitted, "secreto1");

    QTest::mouseClick(window, Qt::LeftButton, {}, centre("BtLogin"));
    EXPECT_EQ(logins, 1);

    // A controller's change reaches the field, and a disabled button ignores taps.
    screen().EmailText->setText("otra@ejemplo.es");
    settle();
    EXPECT_EQ(findItem("EmailText")->property("text").toString(), "otra@ejemplo.es");
    screen().BtLogin->setInteractable(false);
    settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre("BtLogin"));
    EXPECT_EQ(logins, 1);
}

} // namespace
