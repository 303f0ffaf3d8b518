/*
 * Composes the translated invitation from the group's name and its codes. The short code is the
 * one to type when there is one, with the long code added as an alternative; without it, the long
 * code takes its place.
 */
#include "screens/InvitationText.h"

#include "records/ShortCode.h"

#include <QCoreApplication>

namespace quorrel::screens {

QString InvitationText(const std::string& groupName, const std::string& shortCode, const std::string& idGroup)
{
    const QString longCode = QString::fromStdString(idGroup);
    const QString code =
        shortCode.empty() ? longCode : QString::fromStdString(quorrel::records::ShownShortCode(shortCode));
    // Each sentence fills its own %1 before they are joined, so a group name containing "%1" is
    // not replaced by the code.
    QString text = QCoreApplication::translate("Invitation", "¡Únete a «%1», mi grupo de amigo invisible en Quorrel!")
                       .arg(QString::fromStdString(groupName))
        + QStringLiteral("\n\n")
        + QCoreApplication::translate("Invitation", "Abre Quorrel, toca «Unirse a un grupo» y escribe este código: %1")
              .arg(code);
    if (!shortCode.empty())
        text += QStringLiteral("\n")
            + QCoreApplication::translate("Invitation", "También vale el código largo: %1").arg(longCode);
    return text;
}

} // namespace quorrel::screens
