/*
 * Builds one complete reminder mail as text and decides which addresses may be written into it.
 * composeReminderMail takes the subject and body from the helpers above it, wraps them in headers
 * and returns the result ready to send. Text given by users goes through plainLine first, while
 * the recipient's address is written as it stands, so callers must pass it through isSafeAddress
 * beforehand. Nothing is kept between calls.
 */
#include "ReminderMail.h"

#include "server/auth/MailHeaders.h"

#include <algorithm>

namespace quorrel::reminders {

namespace {

// User-given text inside a mail: control characters (line breaks above all) become spaces.
std::string plainLine(std::string text)
{
    // The cast matters where char is signed: the bytes of an accented UTF-8 letter would be
    // negative there, count as below 0x20 and turn into spaces.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return text;
}

// Takes what lies between the first '<' and the last '>', so "Quorrel <a@b>" gives "a@b". A
// mailbox without such a pair comes back whole.
std::string bareAddress(const std::string& mailbox)
{
    auto open = mailbox.find('<');
    auto close = mailbox.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return mailbox;
    return mailbox.substr(open + 1, close - open - 1);
}

std::string subjectOf(const DueReminder& reminder)
{
    const std::string group = "«" + plainLine(reminder.groupName) + "»";
    return reminder.kind == ReminderKind::DrawDay ? "Hoy es el día del sorteo de " + group
                                                  : "Faltan 2 días para la entrega de regalos de " + group;
}

std::string bodyOf(const DueReminder& reminder, const Recipient& recipient, const std::string& from)
{
    const std::string greeting =
        recipient.displayName.empty() ? "Hola:" : "Hola, " + plainLine(recipient.displayName) + ":";
    const std::string group = "«" + plainLine(reminder.groupName) + "»";
    const std::string news = reminder.kind == ReminderKind::DrawDay
        ? "Hoy, " + reminder.date + ", es el día del sorteo de " + group
            + ". Como administras el grupo, abre Quorrel para hacer el sorteo cuando estéis todos."
        : "Faltan 2 días para la entrega de regalos de " + group + ", el " + reminder.date
            + ". Abre Quorrel para ver a quién le haces el regalo y ten listo el tuyo.";
    // The line "-- ", with its trailing space, is the usual mark that a signature follows.
    return greeting + "\r\n\r\n" + news + "\r\n\r\nEl equipo de Quorrel\r\n\r\n-- \r\n"
        + "Para dejar de recibir estos recordatorios, responde a este correo o escribe a " + bareAddress(from)
        + " con el asunto «Baja».\r\n";
}

} // namespace

bool isSafeAddress(const std::string& address)
{
    // Both sides of the '@' must be non-empty: in "a@" it sits at 1, and 1 + 1 equals the size, so
    // the address is refused.
    const auto at = address.find('@');
    return !address.empty() && address.size() <= 254 && at != std::string::npos && at > 0 && at + 1 < address.size()
        && std::none_of(address.begin(), address.end(), [](char c) {
               return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';'
                   || c == '"' || c == '(' || c == ')' || c == '\\';
           });
}

server::auth::MailMessage composeReminderMail(const DueReminder& reminder, const Recipient& recipient,
                                              const std::string& from, const std::string& date)
{
    const std::string subject = subjectOf(reminder);
    const std::string unsubscribe = "<mailto:" + bareAddress(from) + "?subject=Baja>";
    // The subject is encoded because the «» marks and the group name are not plain ASCII. The
    // empty line after the last header ends the header block.
    std::string text = "From: " + from + "\r\nTo: <" + recipient.address
        + ">\r\nSubject: " + server::auth::encodedHeaderWord(subject) + "\r\nDate: " + date + "\r\nMessage-ID: <"
        + server::auth::newMessageId() + ">\r\nList-Unsubscribe: " + unsubscribe
        + "\r\nAuto-Submitted: auto-generated\r\nMIME-Version: 1.0\r\n"
          "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + bodyOf(reminder, recipient, from);
    return server::auth::MailMessage{from, recipient.address, subject, std::move(text)};
}

} // namespace quorrel::reminders
