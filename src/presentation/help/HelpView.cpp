/*
 * Builds the object tree of the help tour and supplies the Spanish tips it shows by default. The
 * HelpView constructor creates the panel and its fixed controls, then turns each HelpTipContent
 * into one HelpTipUI and one dot, so both lists have the same length and share an index. Colours
 * and text sizes are not applied here: the elements are recorded in _design, which design() hands
 * out. No button is connected and no animation is started by this code.
 */
#include "presentation/help/HelpView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::presentation {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

// The child names extend the tip's own name: "Tip0" gives "Tip0.title", "Tip0.body" and
// "Tip0.picture". The Panel base is built first, so `this` can already serve as the children's
// parent. The tip starts hidden although its picture is created as shown.
HelpTipUI::HelpTipUI(const QString& name, QObject* parent, const Wording& title, const Wording& body,
                     const QUrl& picture)
    : Panel(name, parent, hidden), _title(textWith(new Text(name + QStringLiteral(".title"), this), title)),
      _body(textWith(new Text(name + QStringLiteral(".body"), this), body)),
      _picture(new Image(name + QStringLiteral(".picture"), this, shown, Qt::white))
{
    _picture->setPicture(picture);
}

// The list order is the tour order, because the constructor numbers the tips as it meets them.
// Adding an entry here adds both a tip and a dot, with no count to update elsewhere in the
// constructor.
std::vector<HelpTipContent> HelpView::DefaultTips()
{
    // Takes a bare file name and puts the resource folder in front of it. The name is read as
    // Latin-1, so keep it to plain ASCII, and the picture must exist in the resources under that
    // folder.
    const auto picture = [](const char* file) {
        return QUrl(QStringLiteral("qrc:/Quorrel/help/images/") + QLatin1String(file));
    };
    // Each entry fills HelpTipContent in field order: title, body, picture. Title and body have
    // the same type, so swapping them would still compile.
    return {
        {wording("HelpView", "Crea tu grupo"),
         wording("HelpView",
                 "Desde el menú, pulsa «Crear grupo»: ponle nombre, fecha del sorteo, fecha de entrega y presupuesto. "
                 "Tú serás quien lo administre."),
         picture("tip-create.svg")},
        {wording("HelpView", "Comparte el código"),
         wording("HelpView",
                 "En el menú del grupo, «Copiar código del grupo» lo copia. Envíalo a tus amigos por donde "
                 "quieras."),
         picture("tip-share.svg")},
        {wording("HelpView", "Únete con un código"),
         wording("HelpView",
                 "¿Te han invitado? En el menú principal pulsa «Unirse a un grupo» y pega el código que te "
                 "enviaron."),
         picture("tip-join.svg")},
        {wording("HelpView", "El sorteo"),
         wording("HelpView",
                 "Con al menos tres personas, quien administra el grupo hace el sorteo: a cada cual le toca "
                 "regalar a otra persona, nunca a sí misma."),
         picture("tip-draw.svg")},
        {wording("HelpView", "Los chats"),
         wording("HelpView",
                 "Cada grupo tiene su chat. Tras el sorteo tendrás dos más: con quien te regala, que sabe quién "
                 "eres aunque tú no sepas quién es, y con la persona a quien regalas, que te ve como «QUORREL»."),
         picture("tip-chats.svg")},
        {wording("HelpView", "Mensajes de voz"),
         wording("HelpView",
                 "En el chat donde estás oculto puedes grabar mensajes de voz de hasta diez segundos, con "
                 "efectos que disfrazan tu voz."),
         picture("tip-voice.svg")},
        {wording("HelpView", "Publica y archiva"),
         wording("HelpView",
                 "Tras la entrega, quien administra puede «Publicar el sorteo» para que todos vean quién "
                 "regalaba a quién, y después «Archivar grupo»."),
         picture("tip-publish.svg")},
    };
}

// `tips` is read only while the constructor runs and no reference to it is kept, so a temporary
// such as the default argument is enough. An empty vector gives a panel with no tips and no dots.
HelpView::HelpView(QObject* parent, const std::vector<HelpTipContent>& tips) : QObject(parent)
{
    setObjectName(QStringLiteral("HelpView"));
    // Must come first: the animator, the title, both grids and the buttons take this panel as
    // their parent.
    PanelHelp = new Panel("PanelHelp", this, hidden);
    AnimHelp = new Animator("AnimHelp", PanelHelp);
    TextHelpTitle = textWith(new Text("TextHelpTitle", PanelHelp), wording("HelpView", "Cómo funciona Quorrel"));
    GridTips = new Panel("GridTips", PanelHelp);
    GridIndex = new Panel("GridIndex", PanelHelp);
    BtPreviousHelp = buttonWith(new Button("BtPreviousHelp", PanelHelp), wording("HelpView", "Anterior"));
    BtNextHelp = buttonWith(new Button("BtNextHelp", PanelHelp), wording("HelpView", "Siguiente"));
    BtBackHelp = buttonWith(new Button("BtBackHelp", PanelHelp), wording("HelpView", "Cerrar"));

    // This assignment replaces the whole list, so it has to stay ahead of the loop, whose
    // push_back calls add the tips' entries. The close button is themed through its label as text,
    // unlike the other two buttons.
    _design.themedElements = {
        {PanelHelp, ThemeDetailObject::MAIN_BACKGROUND},     {TextHelpTitle, ThemeDetailObject::MAIN_FONT},
        {BtPreviousHelp, ThemeDetailObject::BUTTON},         {BtNextHelp, ThemeDetailObject::BUTTON},
        {BtBackHelp->label(), ThemeDetailObject::MAIN_FONT},
    };
    _design.fittedTexts = {{TextHelpTitle, TextType::Header}};

    // Numbering starts at 0, so three tips give "Tip0" to "Tip2" and "Dot0" to "Dot2".
    int index = 0;
    for (const HelpTipContent& content : tips) {
        const QString number = QString::number(index++);
        auto* tip =
            new HelpTipUI(QStringLiteral("Tip") + number, GridTips, content.title, content.body, content.picture);
        // Tip and dot are appended in the same pass, which keeps _tips[i] and _dots[i] together.
        // The lists hold plain pointers and do not own the objects.
        _tips.append(tip);
        // The dots follow the theme through the tour's own theme objects (HelpIndexUI), not the design.
        _dots.append(new Image(QStringLiteral("Dot") + number, GridIndex, shown, Qt::gray));
        _design.themedElements.push_back({tip, ThemeDetailObject::MAIN_BACKGROUND2});
        _design.themedElements.push_back({tip->title(), ThemeDetailObject::MAIN_FONT});
        _design.themedElements.push_back({tip->body(), ThemeDetailObject::MAIN_FONT});
        _design.fittedTexts.push_back({tip->title(), TextType::Data});
        _design.fittedTexts.push_back({tip->body(), TextType::Info});
    }
}

} // namespace quorrel::presentation
