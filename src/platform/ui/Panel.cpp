/*
 * Gives the background picture the panel's own name plus ".background" and the panel as parent.
 */
#include "platform/ui/Panel.h"

namespace quorrel::ui {

Panel::Panel(const QString& name, QObject* parent, bool visible)
    : Element(name, parent, visible), _background(name + ".background", this)
{
}

} // namespace quorrel::ui
