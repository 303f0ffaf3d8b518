// Every named element of the main screen has an item in the real design, bound both ways.

#include "DesignFixture.h"

#include "platform/ui/FontScale.h"
#include "platform/ui/View.h"

#include <QGuiApplication>
#include <QMetaProperty>

#include <vector>

namespace {

// The named elements of the main screen: its element properties and those of each of its views.
std::vector<QObject*> namedElements(MainScreen& screen)
{
    std::vector<QObject*> elements;
    const QMetaObject* meta = screen.metaObject();
    // Property indices include inherited ones, so starting at QObject's own count skips objectName
    // and reads only what the screen's classes declare.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        // A property that holds no QObject pointer, or a null one, yields null here and falls
        // through both branches below.
        auto* object = meta->property(i).read(&screen).value<QObject*>();
        if (qobject_cast<quorrel::ui::Element*>(object))
            elements.push_back(object);
        else if (object)
            for (quorrel::ui::Element* element : quorrel::ui::viewElements(*object))
                elements.push_back(element);
    }
    return elements;
}

using DesignTest = DesignFixture;

TEST_F(DesignTest, EveryNamedElementHasAnItemThatFollowsItsVisibility)
{
    load();
    const auto elements = namedElements(screen());
    // The loops below would pass on an empty list, so a lookup that stops finding elements has to
    // fail here.
    ASSERT_GT(elements.size(), 40u);
    // An item's isVisible() is also false while any ancestor is hidden, so everything is shown
    // before single elements are checked.
    for (QObject* element : elements)
        element->setProperty("visible", true);
    settle();

    for (QObject* element : elements) {
        const QString name = element->objectName();
        QQuickItem* item = findItem(name);
        ASSERT_NE(item, nullptr) << "no item bound to " << name.toStdString();
        EXPECT_TRUE(item->isVisible()) << name.toStdString();
        element->setProperty("visible", false);
        // No settle() comes between the change and this check: the item has to follow at once.
        EXPECT_FALSE(item->isVisible()) << name.toStdString();
        // Shown again before the next pass, or elements inside a panel just hidden would fail
        // their own check.
        element->setProperty("visible", true);
    }
}

TEST_F(DesignTest, EveryButtonItemClicksItsElement)
{
    load();
    for (QObject* element : namedElements(screen())) {
        auto* button = qobject_cast<quorrel::ui::Button*>(element);
        if (!button)
            continue;
        int clicks = 0;
        button->addListener([&] { ++clicks; });
        QQuickItem* item = findItem(button->objectName());
        ASSERT_NE(item, nullptr);
        // Invoked by name rather than by a mouse click, so the button's position and whatever
        // covers it play no part.
        QMetaObject::invokeMethod(item, "activate");
        EXPECT_EQ(clicks, 1) << button->objectName().toStdString();
        // The listener holds a reference to clicks, which ends with this pass.
        button->removeAllListeners();
    }
}

TEST_F(DesignTest, SignInPanelTakesTapsAndTyping)
{
    load();
    screen().login->PanelLogin->setVisible(true);
    settle();
    int logins = 0;
    screen().login->BtLogin->addListener([&] { ++logins; });
    QString submitted;
    screen().login->PasswordText->addSubmitListener([&](const QString& text) { submitted = text; });

    auto centre = [&](const char* name) {
        QQuickItem* item = findItem(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseClick(window, Qt::LeftButton, {}, centre("EmailText"));
    for (const char c : QByteArray("ana@ejemplo.es"))
        QTest::keyClick(window, c);
    EXPECT_EQ(screen().login->EmailText->text(), "ana@ejemplo.es");

    QTest::mouseClick(window, Qt::LeftButton, {}, centre("PasswordText"));
    for (const char c : QByteArray("secreto1"))
        QTest::keyClick(window, c);
    // Enter submits the field and sends the form that shows.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(submitted, "secreto1");
    EXPECT_EQ(logins, 1);

    QTest::mouseClick(window, Qt::LeftButton, {}, centre("BtLogin"));
    EXPECT_EQ(logins, 2);

    // A controller's change reaches the field, and a disabled button ignores taps.
    screen().login->EmailText->setText("otra@ejemplo.es");
    settle();
    EXPECT_EQ(findItem("EmailText")->property("text").toString(), "otra@ejemplo.es");
    screen().login->BtLogin->setInteractable(false);
    settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre("BtLogin"));
    EXPECT_EQ(logins, 2);
}

// The platform's text size: its font's points at its logical dots per inch, against 11 pt at 96.
TEST(FontScale, FollowsThePlatformFontAndNeverShrinksTheDesign)
{
    struct Case {
        double points;
        int pixels; // set instead of points when above 0
        double dpi;
        double factor;
    };
    const Case cases[] = {
        {9, 0, 96, 1},      // Qt's own default stays at the design's sizes
        {11, 0, 96, 1},     // a usual desktop
        {11, 0, 120, 1.25}, // a desktop's text scaling of 1.25 raises the dots per inch
        {16.5, 0, 96, 1.5}, // a larger font
        {0, 22, 96, 1.5},   // a font given in pixels ignores the dots per inch
    };
    for (const Case& c : cases) {
        QFont font;
        if (c.pixels > 0)
            font.setPixelSize(c.pixels);
        else
            font.setPointSizeF(c.points);
        EXPECT_NEAR(quorrel::ui::FontScale::factorFor(font, c.dpi), c.factor, 1e-3)
            << c.points << " pt " << c.pixels << " px at " << c.dpi;
    }
}

TEST_F(DesignTest, TextsAndControlsGrowWithThePlatformFont)
{
    load();
    screen().login->PanelLogin->setVisible(true);
    settle();
    auto pixelSize = [&](const char* name) { return findItem(name)->property("font").value<QFont>().pixelSize(); };
    const int info = pixelSize("TextInfoLogin");
    const int field = pixelSize("EmailText");
    const double button = findItem("BtLogin")->height();

    const QFont usual = QGuiApplication::font();
    QFont larger = usual;
    larger.setPointSizeF(16.5); // 1.5 times a usual desktop's 11 pt
    QGuiApplication::setFont(larger);
    settle();
    EXPECT_NEAR(pixelSize("TextInfoLogin"), info * 1.5, 1);
    EXPECT_NEAR(pixelSize("EmailText"), field * 1.5, 1);
    EXPECT_NEAR(findItem("BtLogin")->height(), button * 1.5, 1);

    QGuiApplication::setFont(usual);
    settle();
    EXPECT_EQ(pixelSize("TextInfoLogin"), info);
}

} // namespace
