// The wish lists' views on the real design, in every theme: pictures to look at, long wishes that
// elide in their rows, and the overlays taking every tap over their area.
#include "DesignFixture.h"

#include "screens/wishlist/WishListView.h"
#include "screens/wishlist/WishUI.h"

#include <QDir>

namespace {

using quorrel::wishlist::WishListView;
using quorrel::wishlist::WishUI;

// Serves both as a row's text and as the detail's, and the test finds its row by comparing with
// it. It has to stay too long for a row yet fit whole in the detail.
const QString kLongWish = QStringLiteral(
    "Una caja de acuarelas profesionales con veinticuatro colores, dos pinceles de pelo de marta, un bloc de papel "
    "de algodón de 300 gramos y un estuche de madera para llevarlo todo a la montaña");

// The "wish" template must be set on the grid before this is called. An empty host or price hides
// its text item as well as clearing it. The arrows show in one's own list alone: the first wish
// has no up, the last no down, and one in between has both.
void addWish(WishListView& v, const QString& text, const QString& host, const QString& price, bool own, bool first,
             bool last)
{
    auto* item = qobject_cast<WishUI*>(v.GridWishes->instantiate("wish"));
    item->TextWish->setText(text);
    item->TextWishHost->setText(host);
    item->TextWishHost->setVisible(!host.isEmpty());
    item->TextWishPrice->setText(price);
    item->TextWishPrice->setVisible(!price.isEmpty());
    item->BtWishUp->setVisible(own && !first);
    item->BtWishDown->setVisible(own && !last);
}

// Fills the list page by hand, without a controller. `own` chooses between the person's own list,
// with arrows, count, add button and other members, and the list of someone else, which has none
// of them.
void list(MainScreen& s, bool own)
{
    s.title->PanelTitle->setVisible(false);
    auto& v = *s.wishList;
    // Capturing `v` by reference is sound after this function returns, because it names the view
    // itself and not a local copy.
    v.GridWishes->setTemplate("wish", [&v] { return new WishUI(v.ImageWishCard, v.TextWishCard); });
    v.PanelWishList->setVisible(true);
    v.TextWishListTitle->setText(own ? "Mi lista de deseos" : "Lista de deseos de Marta");
    // The three rows cover the first, middle and last positions, and also an ordinary wish, one
    // too long for its row, and one with neither link nor price.
    addWish(v, "Un libro de cocina mexicana", "www.libreria.example", "25 €", own, true, false);
    addWish(v, kLongWish, "tienda-de-bellas-artes.example", "entre 40 y 60 €", own, false, false);
    addWish(v, "Calcetines de lana", "", "", own, false, true);
    if (own) {
        // Before the draw: the other members' lists.
        v.GridWishOwners->setTemplate("owner", [&v] { return new quorrel::wishlist::WishOwnerUI(v.TextWishCard); });
        for (const char* name : {"Luis", "Marta", "Pablo"})
            qobject_cast<quorrel::wishlist::WishOwnerUI*>(v.GridWishOwners->instantiate("owner"))
                ->BtWishOwner->label()
                ->setText(name);
        v.GridWishOwners->setVisible(true);
    }
    v.TextWishCount->setText("3 de 50 deseos");
    v.TextWishCount->setVisible(own);
    v.BtAddWish->setVisible(own);
}

// Sets no template, as no row is created: the grid stays as the load left it and the explanation
// is shown instead.
void emptyList(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    auto& v = *s.wishList;
    v.PanelWishList->setVisible(true);
    v.TextWishListTitle->setText("Mi lista de deseos");
    v.TextWishListEmpty->setText("Tu lista está vacía. Añade lo que te gustaría recibir: quien te regala la verá, sin "
                                 "que sepas quién es.");
    v.TextWishListEmpty->setVisible(true);
    v.TextWishCount->setText("0 de 50 deseos");
    v.TextWishCount->setVisible(true);
    v.BtAddWish->setVisible(true);
}

// Builds the receiver's list first, so that the dialog is pictured over a filled page.
void detail(MainScreen& s)
{
    list(s, false);
    auto& v = *s.wishList;
    v.TextWishDetail->setText(kLongWish);
    v.TextWishDetailPrice->setText("Precio: entre 40 y 60 €");
    v.TextWishDetailPrice->setVisible(true);
    v.BtOpenWishLink->label()->setText("Abrir tienda-de-bellas-artes.example");
    v.BtOpenWishLink->setVisible(true);
    v.PanelWishDetail->setVisible(true);
}

// Lies over the person's own list, where wishes can be edited. The ftp link matches the error
// shown; both are set by hand, and no validation runs here.
void editor(MainScreen& s)
{
    list(s, true);
    auto& v = *s.wishList;
    v.TextWishEditorTitle->setText("Editar deseo");
    v.IFWishText->setText("Un libro de cocina mexicana");
    v.IFWishLink->setText("ftp://libreria.example/cocina");
    v.IFWishPrice->setText("25 €");
    v.TextWishError->setText("El enlace debe ser una dirección web que empiece por http:// o https://");
    v.TextWishError->setVisible(true);
    v.BtRemoveWish->setVisible(true);
    v.PanelWishEditor->setVisible(true);
}

// Shows the buttons for both lists at once. The overlay test also uses it as the layer beneath,
// since it holds the button that must not hear the tap.
void groupEntries(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    s.groupScreen->PanelChats->setVisible(true);
    s.groupScreen->TextGroupName->setText("Navidad en familia");
    s.groupScreen->TextGroupDrawDate->setText("20/12/2026");
    s.groupScreen->TextGroupPresupuesto->setText("25 €");
    s.wishList->BtMyWishList->setVisible(true);
    s.wishList->BtReceiverWishList->label()->setText("Lista de deseos de Marta");
    s.wishList->BtReceiverWishList->setVisible(true);
}

// The button comes from the wish list's view although it is pictured together with the chat's
// panel.
void chatHeader(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    s.chat->PanelMessages->setVisible(true);
    s.chat->TextChatName->setText("Navidad en familia - ERES INVISIBLE");
    s.wishList->BtChatWishList->setVisible(true);
}

// `name` becomes part of the picture's file name, so it must be unique among the views. `show`
// expects a freshly loaded screen.
struct WishView {
    const char* name;
    std::function<void(MainScreen&)> show;
};

// The tests pick the own list, the detail and the editor by position, as 0, 3 and 4. A new view
// belongs at the end, or those numbers must change with it.
const WishView views[] = {
    {"wishlist-own", [](MainScreen& s) { list(s, true); }},
    {"wishlist-receiver", [](MainScreen& s) { list(s, false); }},
    {"wishlist-empty", emptyList},
    {"wishlist-detail", detail},
    {"wishlist-editor", editor},
    {"wishlist-group-entries", groupEntries},
    {"wishlist-chat-header", chatHeader},
};

// Serves the parameterised test and a plain one. GetParam() may be called in the first kind alone,
// so the plain test loads without naming a theme.
class WishListScreens : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Loads the design anew for each picture, so no panel or row from the view before is left.
    // Item pointers taken before this call must not be used after it.
    QImage shoot(const WishView& view, const QString& theme)
    {
        load(theme);
        view.show(screen());
        for (int i = 0; i < 5; ++i)
            settle();
        return DesignFixture::shoot(QStringLiteral("%1-%2.png").arg(theme, view.name));
    }

    // The rows' wish texts, in the order the list shows them.
    std::vector<QQuickItem*> wishTexts()
    {
        std::vector<QQuickItem*> texts;
        // A std::function, because the lambda has to call itself by name. Visiting parents before
        // children gives the rows in tree order.
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName() == "TextWish" && item->isVisible())
                texts.push_back(item);
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(window->contentItem());
        return texts;
    }
};

TEST_P(WishListScreens, RendersEveryViewAndALongWishElidesInItsRowOnly)
{
    const QString theme = GetParam();
    for (const WishView& view : views) {
        SCOPED_TRACE(view.name);
        shoot(view, theme);
        shootEverySize(QStringLiteral("%1-%2").arg(theme, view.name));
    }
    // The loop ended on the chat header, so the own list is loaded again before its rows are
    // examined.
    shoot(views[0], theme);
    bool sawLong = false;
    for (QQuickItem* text : wishTexts()) {
        // Eliding changes what is drawn and not the `text` property, so the whole wish can still
        // be compared. `sawLong` keeps the test from passing when the row is missing.
        if (text->property("text").toString() == kLongWish) {
            sawLong = true;
            EXPECT_TRUE(text->property("truncated").toBool()) << "the row elides a long wish";
        }
    }
    EXPECT_TRUE(sawLong);
    shoot(views[3], theme);
    auto* whole = findItem("TextWishDetail");
    // ASSERT stops the test here, because the next line would use a null item.
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->property("truncated").toBool()) << "the detail shows it whole";
}

INSTANTIATE_TEST_SUITE_P(Themes, WishListScreens, ::testing::Values("christmas", "light", "dark"));

// The list page and its two dialogs take every tap over the screen: the group screen's button
// beneath them never hears one.
TEST_F(WishListScreens, OverlaysTakeTheTapsOverTheirArea)
{
    // The buttons beneath are shown first and the view on top of them, in one loaded screen. The
    // counter starts at zero for each view.
    for (const WishView& view : {views[0], views[3], views[4]}) {
        SCOPED_TRACE(view.name);
        load();
        groupEntries(screen());
        int taps = 0;
        screen().wishList->BtMyWishList->addListener([&] { ++taps; });
        view.show(screen());
        for (int i = 0; i < 5; ++i)
            settle();
        QQuickItem* beneath = findItem("BtMyWishList");
        ASSERT_TRUE(beneath);
        // Mouse events use the window's logical coordinates, so the device pixel ratio is not
        // applied as it would be for a picture.
        const QPoint centre = beneath->mapToScene(QPointF(beneath->width() / 2, beneath->height() / 2)).toPoint();
        // The click goes to the window and not to the button, so Qt chooses the receiver by what
        // lies on top at that point.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        settle();
        EXPECT_EQ(taps, 0);
    }
}

} // namespace
