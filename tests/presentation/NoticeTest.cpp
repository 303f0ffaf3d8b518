// The notice banner: its colour schemes and its hide timing, on the test clock.

#include "Contrast.h"

#include "common/Log.h"
#include "platform/clock/TestClock.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using Controllers::MessageController;
using MessageType = MessageController::MessageType;

namespace {

// Publishes notices through a MessageController and reads the result from the banner of a real
// MainScreen. Publishing sets text and colours at once and starts a routine that hides the banner
// 1.5 seconds later; time moves only when a test advances the clock, so moments just before and
// after the hide can be checked. Further cases cover overlapping notices, refused kinds and a
// controller destroyed while its hide is waiting.
class NoticeTest : public ::testing::Test {
protected:
    MainScreen screen;
    quorrel::clock::TestClock clock;
    MessageController::Colours colours;
    // Built from the three members above, so it must stay declared after them; it is then also
    // destroyed before them.
    MessageController notices{*screen.notice, clock, colours};
};

TEST_F(NoticeTest, EachKindShowsItsOwnColours)
{
    struct Case {
        MessageType type;
        QColor background;
        QColor text;
    };
    const Case cases[] = {
        {MessageType::Standard, colours._panelBackGroundStandard, colours._textStandard},
        {MessageType::Successfully, colours._panelBackGroundSuccessfully, colours._textSuccessfully},
        {MessageType::Error, colours._panelBackGroundError, colours._textError},
    };
    // The same controller publishes all three in turn without the clock moving, so no hide
    // interferes and each notice must fully replace the colours of the one before.
    for (const Case& c : cases) {
        notices.PublishMessage("Sorteo publicado", c.type);
        EXPECT_TRUE(screen.notice->PanelMessage->visible());
        EXPECT_EQ(screen.notice->PanelMessage->color(), c.background);
        EXPECT_EQ(screen.notice->TextMessage->color(), c.text);
        EXPECT_EQ(screen.notice->TextMessage->text(), "Sorteo publicado");
        // Checks the design's colours themselves, not the controller: 4.5 is the lowest ratio at
        // which body text counts as readable.
        EXPECT_GE(contrastRatio(c.background, c.text), 4.5) << c.background.name().toStdString();
    }
    // The design's three backgrounds are distinct, and every text reads on its background.
    EXPECT_NE(colours._panelBackGroundStandard, colours._panelBackGroundError);
    EXPECT_NE(colours._panelBackGroundSuccessfully, colours._panelBackGroundError);
    EXPECT_NE(colours._panelBackGroundStandard, colours._panelBackGroundSuccessfully);
}

TEST_F(NoticeTest, HidesOneAndAHalfSecondsAfterPublishing)
{
    notices.PublishMessage("Grupo actualizado correctamente", MessageType::Successfully);
    clock.advance(1.49);
    EXPECT_TRUE(screen.notice->PanelMessage->visible());
    clock.advance(0.01);
    EXPECT_FALSE(screen.notice->PanelMessage->visible());
}

TEST_F(NoticeTest, ANewNoticeReplacesTheOldOneButTheOldTimerStillHides)
{
    notices.PublishMessage("¡Sorteo completado!", MessageType::Successfully);
    clock.advance(1.0);
    notices.PublishMessage("El NOMBRE NO PUEDE SER VACÍO", MessageType::Error);
    EXPECT_EQ(screen.notice->TextMessage->text(), "El NOMBRE NO PUEDE SER VACÍO");
    EXPECT_EQ(screen.notice->PanelMessage->color(), colours._panelBackGroundError);
    // The first hide is due at 1.5 and the second at 2.5. A new notice does not cancel the earlier
    // routine, so the error shows for only half a second.
    clock.advance(0.5); // 1.5 s after the first publication
    EXPECT_FALSE(screen.notice->PanelMessage->visible());
    EXPECT_EQ(clock.pending(), 1u); // the second routine still runs and hides again later
}

TEST_F(NoticeTest, ThoseToldOfANoticeGetItAsShown)
{
    QString told;
    // Published is a callback that receives the text after control characters are removed, so
    // whoever repeats the notice elsewhere gets the same words as the banner.
    notices.Published = [&](const QString& text, MessageType) { told = text; };
    notices.PublishMessage(QString::fromUtf8("Tienes que regalar a \u202EMallory\u0007"), MessageType::Standard);
    EXPECT_EQ(screen.notice->TextMessage->text(), "Tienes que regalar a Mallory");
    EXPECT_EQ(told, "Tienes que regalar a Mallory");
}

TEST_F(NoticeTest, UnknownKindIsRefusedAndShowsNothing)
{
    EXPECT_THROW(
        {
            try {
                // A cast value that matches no kind. The inner catch checks the message and throws
                // again, so that the outer check can still see the exception type.
                notices.PublishMessage("?", static_cast<MessageType>(3));
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Tipo de mensaje no contemplado");
                throw;
            }
        },
        std::invalid_argument);
    EXPECT_FALSE(screen.notice->PanelMessage->visible());
    EXPECT_TRUE(screen.notice->TextMessage->text().isEmpty());
    // The refusal comes before any effect: no panel, no text and no hide routine left waiting.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(NoticeLifetime, ADestroyedControllerLeavesThePendingHideWithoutTouchingIt)
{
    // The hide routine must not resume into the gone controller (ASan would report it) nor change
    // the banner afterwards: the banner is the view's, which lives on.
    MainScreen screen;
    quorrel::clock::TestClock clock;
    // Starts capturing before the controller exists, so anything logged during its life or its end
    // would be found below.
    quorrel::log::Capture log;
    auto notices = std::make_unique<MessageController>(*screen.notice, clock);
    notices->PublishMessage("Sorteo publicado", MessageType::Successfully);
    clock.advance(1.0);
    notices.reset();
    // Two seconds have now passed since publishing, beyond the 1.5 at which the hide was due. The
    // waiting routine is gone from the clock, yet the banner still shows.
    clock.advance(1.0);
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_TRUE(screen.notice->PanelMessage->visible());
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
