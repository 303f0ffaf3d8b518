// The group editor in the real design, in every theme and on a small phone: both steps (with two
// contacts, one ticked), the date picker with its wheels turned, the new-group entry of the main
// menu. The pictures go to the screenshot folder for people to look at; every shown element stays
// inside a 360x640 window, and a wheel turned to an entry reports that entry to the model.

#include "DesignFixture.h"

#include "editor/ContactUI.h"
#include "editor/DatePickerManager.h"
#include "presentation/MessageController.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QQuickItem>

namespace {

QString screenshotFolder()
{
    const QByteArray chosen = qgetenv("QUORREL_SCREENSHOT_DIR");
    return chosen.isEmpty() ? QStringLiteral(QUORREL_DEFAULT_SCREENSHOT_DIR) : QString::fromLocal8Bit(chosen);
}

class EditorScreensTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void open(const QString& theme)
    {
        load(theme);
        window->resize(360, 640);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(360, 640); }));
        screen().title->PanelTitle->setVisible(false);
        messages = std::make_unique<Controllers::MessageController>(*screen().notice, clock);
        picker = std::make_unique<quorrel::editor::DatePickerManager>(*screen().datePicker, *messages);
    }
    void stepOne()
    {
        auto& v = *screen().newGroup;
        v.PanelNewGroup->setVisible(true);
        v.TextNewGroupName->setText("Navidad en familia");
        v.IFDrawDate->setText("20/12/2027");
        v.IFGiftDate->setText("24/12/2027");
        v.IFPresupuesto->setText("30 €");
    }
    void stepTwo()
    {
        auto& v = *screen().newGroup;
        stepOne();
        v.PanelStep1->setVisible(false);
        v.PanelStep2->setVisible(true);
        v.GridContacts->setTemplate("contact", [] { return new ContactUI(); });
        int row = 0;
        for (const char* name : {"Lucía Fernández de la Peña", "Mateo"}) {
            auto* item = qobject_cast<ContactUI*>(v.GridContacts->instantiate("contact"));
            Beans::AppContact contact;
            contact.Name = name;
            contact.PhoneNumber = row == 0 ? "+34611223344" : "+34655443322";
            contact.IdUser = std::to_string(row++);
            item->SetData(contact, {}, {});
        }
        v.GridContacts->itemAt<ContactUI>(0)->ManageContact();
    }
    QImage shoot(const QString& file)
    {
        clock.endFrame();
        settle();
        EXPECT_TRUE(QDir().mkpath(screenshotFolder()));
        QImage image = window->grabWindow();
        EXPECT_TRUE(image.save(QDir(screenshotFolder()).filePath(file))) << file.toStdString();
        return image;
    }
    void expectInside(std::initializer_list<QObject*> elements)
    {
        const QRectF inside(QPointF(0, 0), window->size());
        for (QObject* element : elements) {
            QQuickItem* item = findItem(element->objectName());
            ASSERT_NE(item, nullptr) << element->objectName().toStdString();
            EXPECT_TRUE(item->isVisible()) << element->objectName().toStdString();
            const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            EXPECT_TRUE(inside.contains(bounds)) << element->objectName().toStdString();
        }
    }

    std::unique_ptr<Controllers::MessageController> messages;
    std::unique_ptr<quorrel::editor::DatePickerManager> picker;
};

TEST_P(EditorScreensTest, BothStepsAndThePicker)
{
    const QString theme = GetParam();
    open(theme);
    auto& v = *screen().newGroup;
    screen().home->PanelGroups->setVisible(true);
    screen().home->PanelMenu->setVisible(true);
    shoot(QStringLiteral("%1-editor-menu-entry.png").arg(theme));
    expectInside({v.BtNewGroup});

    screen().home->PanelMenu->setVisible(false);
    screen().home->PanelGroups->setVisible(false);
    stepOne();
    shoot(QStringLiteral("%1-editor-step1.png").arg(theme));
    expectInside({v.BtBack, v.HeaderLabel, v.TextNewGroupName, v.IFDrawDate, v.IFGiftDate, v.IFPresupuesto,
                  v.BtNextStep1, v.BtGoToStep2});

    auto& p = *screen().datePicker;
    p.PanelDatePicker->setVisible(true);
    p._dayDatePicker->setPosition((6 + 0.5) / 31);
    p._monthDatePicker->setPosition((2 + 0.5) / 12);
    p._yearDatePicker->setPosition((1 + 0.5) / 3);
    shoot(QStringLiteral("%1-editor-date-picker.png").arg(theme));
    expectInside({p._dayDatePicker, p._monthDatePicker, p._yearDatePicker, p._btBack, p._btConfirm});
    EXPECT_EQ(picker->dayDatePicker().GetValueSelected(), "7");
    EXPECT_EQ(picker->monthDatePicker().GetIndexSelected(), 2);
    p.PanelDatePicker->setVisible(false);

    stepTwo();
    shoot(QStringLiteral("%1-editor-step2.png").arg(theme));
    expectInside({v.TextContactsTitle, v.GridContacts, v.BtNextStep2, v.BtShareAppLink});
}

TEST_F(EditorScreensTest, AFlickedWheelReportsTheEntryItStopsAt)
{
    open("light");
    auto& p = *screen().datePicker;
    p.PanelDatePicker->setVisible(true);
    settle();
    QQuickItem* wheel = findItem("_dayDatePicker");
    ASSERT_NE(wheel, nullptr);
    // Drag the day wheel up by a little over four rows: it snaps to an entry and the model follows.
    const QPoint start = wheel->mapToScene(QPointF(wheel->width() / 2, wheel->height() / 2 + 60)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 20; ++step) {
        QTest::mouseMove(window, start - QPoint(0, step * 10));
        QTest::qWait(10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, start - QPoint(0, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->dayDatePicker().GetIndexSelected() > 0; }, 3000));
    QTest::qWait(600);
    const int selected = picker->dayDatePicker().GetIndexSelected();
    EXPECT_GE(selected, 3);
    EXPECT_EQ(p._dayContent->itemAt<quorrel::ui::Text>(selected)->fontSize(), 100);
}

INSTANTIATE_TEST_SUITE_P(Themes, EditorScreensTest, ::testing::Values("christmas", "light", "dark"));

} // namespace
