// The help tour: opening on tip 0, paging at both ends, the dots' marks through the theme, and the
// 1-second close behind which the home view shows at once.

#include "ThemeFixture.h"

#include "presentation/help/HelpManager.h"
#include "presentation/help/HelpView.h"

#include <memory>
#include <vector>

using quorrel::presentation::HelpManager;
using quorrel::presentation::HelpTipContent;
using quorrel::presentation::HelpView;
using Scriptables::ThemeDetailObject;

namespace {

std::vector<HelpTipContent> fiveTips()
{
    std::vector<HelpTipContent> tips;
    for (int i = 0; i < 5; ++i)
        tips.push_back({quorrel::ui::Wording::plain(QStringLiteral("Tip %1").arg(i)),
                        quorrel::ui::Wording::plain(QStringLiteral("Text %1").arg(i)),
                        {}});
    return tips;
}

class HelpTourTest : public ThemeFixture {
protected:
    // Runs after the members below are built, so the manager already exists when the dark theme is
    // set.
    void SetUp() override { themeManager.SetTheme("dark"); }

    HelpView view{nullptr, fiveTips()};
    int homeShown = 0;
    // Declared after view and homeShown, which it uses by reference, so it is also destroyed
    // before them. The theme and clock objects come from the base fixture and exist earlier still.
    HelpManager help{view, [this] { ++homeShown; }, themeManager, themeChanged, clock};

    // Which tips show, and which dots carry the main text colour, once the frame has ended.
    void expectOn(int index)
    {
        clock.endFrame();
        const QColor marked = themeManager.GetDetail(ThemeDetailObject::MAIN_FONT)->color;
        const QColor unmarked = themeManager.GetDetail(ThemeDetailObject::MAIN_BACKGROUND2)->color;
        // If the theme gave both roles the same colour, the dot checks below would pass whatever
        // was marked.
        ASSERT_NE(marked, unmarked);
        EXPECT_EQ(help.index(), index);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(view.tips()[i]->visible(), i == index) << "tip " << i;
            EXPECT_EQ(view.dots()[i]->color(), i == index ? marked : unmarked) << "dot " << i;
        }
    }
    void expectButtons(bool previous, bool next)
    {
        EXPECT_EQ(view.BtPreviousHelp->interactable(), previous);
        EXPECT_EQ(view.BtNextHelp->interactable(), next);
    }
};

TEST_F(HelpTourTest, OpensOnTheFirstTipWithItsDotMarked)
{
    EXPECT_FALSE(view.PanelHelp->visible());
    help.InitializeUI();
    EXPECT_TRUE(view.PanelHelp->visible());
    EXPECT_EQ(view.AnimHelp->lastTrigger(), "show");
    expectOn(0);
    expectButtons(false, true);
}

TEST_F(HelpTourTest, PagingStopsAtBothEnds)
{
    help.InitializeUI();
    view.BtPreviousHelp->click(); // not interactable: nothing
    help.PreviuosTip();           // called anyway: still nothing
    expectOn(0);

    for (int i = 1; i <= 4; ++i) {
        view.BtNextHelp->click();
        expectOn(i);
        expectButtons(true, i < 4);
    }
    // Called directly, since the disabled button would stop the press before NextTip and leave its
    // own bound untested.
    help.NextTip(); // a fifth press past the end changes nothing
    expectOn(4);
    expectButtons(true, false);

    for (int i = 3; i >= 0; --i) {
        view.BtPreviousHelp->click();
        expectOn(i);
        expectButtons(i > 0, true);
    }
}

TEST_F(HelpTourTest, ClosingShowsTheHomeAtOnceAndHidesTheTourASecondLater)
{
    help.InitializeUI();
    // Moves on to tip 2, so that the reopening at the end has a position to reset.
    view.BtNextHelp->click();
    view.BtNextHelp->click();
    view.BtBackHelp->click();
    EXPECT_EQ(view.AnimHelp->lastTrigger(), "hide");
    EXPECT_EQ(homeShown, 1);
    // The two steps bracket the delay: at 0.99 s the tour still shows, at 1.01 s it is hidden.
    clock.advance(0.99);
    EXPECT_TRUE(view.PanelHelp->visible());
    clock.advance(0.02);
    EXPECT_FALSE(view.PanelHelp->visible());

    help.InitializeUI(); // every opening starts again at the first tip
    expectOn(0);
    expectButtons(false, true);
}

TEST_F(HelpTourTest, AnOpeningDuringTheCloseIsNotHiddenByIt)
{
    help.InitializeUI();
    help.HidePanel();
    // The close falls due at 1 s. Reopening at 0.5 s and advancing to 1.5 s passes that moment, so
    // the pending hide must have been cancelled or ignored.
    clock.advance(0.5);
    help.InitializeUI();
    clock.advance(1);
    EXPECT_TRUE(view.PanelHelp->visible());
}

TEST_F(HelpTourTest, DotsFollowALaterThemeChange)
{
    help.InitializeUI();
    view.BtNextHelp->click();
    // Lets the dots settle in the dark colours first, so the later check can pass only if they are
    // coloured again. expectOn reads its expected colours from the theme in force at that time.
    clock.endFrame();
    pickTheme("light");
    expectOn(1);
}

TEST(HelpTourContent, OurTourHasOneTipWithAPicturePerThingToLearn)
{
    // Built without arguments, so it holds the tour's real content and not the five test tips.
    HelpView view;
    ASSERT_EQ(view.tips().size(), 7);
    EXPECT_EQ(view.dots().size(), 7);
    for (const auto* tip : view.tips()) {
        EXPECT_FALSE(tip->title()->text().isEmpty());
        EXPECT_FALSE(tip->body()->text().isEmpty());
        // A qrc address points into the resources built into the program. This checks the form of
        // the address, not that the picture loads.
        EXPECT_EQ(tip->picture()->picture().scheme(), "qrc");
    }
    // The containers hold exactly one element per tip and per dot, with nothing extra among them.
    EXPECT_EQ(view.GridTips->childElements().size(), 7);
    EXPECT_EQ(view.GridIndex->childElements().size(), 7);
}

// Destroyed while its close waits: the tour it no longer owns is left as it is.
TEST_F(HelpTourTest, DestroyedWhileClosingNothingResumesIntoIt)
{
    auto other = std::make_unique<HelpManager>(
        view, [this] { ++homeShown; }, themeManager, themeChanged, clock);
    other->InitializeUI();
    other->HidePanel();
    other.reset();
    clock.advance(5);
    EXPECT_TRUE(view.PanelHelp->visible());
    EXPECT_EQ(clock.pending(), 0u);
}

} // namespace

namespace {

TEST(HelpTipsTest, TheChatsTipSaysWhoKnowsWhom)
{
    const auto tips = HelpView::DefaultTips();
    ASSERT_GE(tips.size(), 5u);
    EXPECT_EQ(tips[4].title.shown(), QString("Los chats"));
    // Your giver knows who you are; you do not know who gives to you.
    EXPECT_TRUE(tips[4].body.shown().contains("con quien te regala, que sabe quién eres aunque tú no sepas quién es"));
    EXPECT_FALSE(tips[4].body.shown().contains("no sabe quién eres"));
}

} // namespace
