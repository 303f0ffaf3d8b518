/*
 * Hands a composed message either to an SMTP relay through libcurl or to a new .eml file,
 * depending on whether the relay has a URL. Both ways block the calling thread and report failure
 * as false rather than by an exception of their own. Each call makes its own curl handle or file,
 * so concurrent sends share only members that stay unchanged after construction.
 */
#include "server/auth/MailOutbox.h"

#include "server/auth/Secrets.h"

#include "common/Log.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace quorrel::server::auth {

namespace {

// The address inside "Name <address>", or the text itself.
std::string bareAddress(const std::string& mailbox)
{
    // For "Quorrel <no-reply@localhost>" the brackets are at 8 and 27, so substr(9, 18) gives
    // "no-reply@localhost". A '>' that comes before the '<' leaves the text whole instead of
    // making a negative length.
    auto open = mailbox.find('<');
    auto close = mailbox.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return mailbox;
    return mailbox.substr(open + 1, close - open - 1);
}

// Read position of one transfer. It refers to the message text without copying it, so the message
// must outlive the transfer.
struct Upload {
    const std::string& text;
    size_t offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    // Never copies past the end of the text: 10 bytes with room for 4 go out as 4, 4, 2 and then
    // 0, which libcurl takes as the end of the mail.
    size_t length = std::min(size * count, upload->text.size() - upload->offset);
    std::memcpy(buffer, upload->text.data() + upload->offset, length);
    upload->offset += length;
    return length;
}

} // namespace

std::filesystem::path mailFolderFor(const AuthSettings& settings, const std::filesystem::path& dataFolder)
{
    if (settings.mailFolder.empty())
        return dataFolder / "mail";
    return settings.mailFolder.is_absolute() ? settings.mailFolder : dataFolder / settings.mailFolder;
}

MailOutbox::MailOutbox(SmtpRelay relay, std::filesystem::path mailFolder)
    : _relay(std::move(relay)), _folder(std::move(mailFolder))
{
}

bool MailOutbox::send(const MailMessage& message)
{
    return usesMailFolder() ? writeToFolder(message) : sendBySmtp(message);
}

bool MailOutbox::writeToFolder(const MailMessage& message)
{
    // The error_code overloads do not throw; a folder that cannot be made shows up as the failed
    // open below.
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    // The mails carry one-time codes: only the server's user may read them.
    std::filesystem::permissions(_folder, std::filesystem::perms::owner_all, error);
    const auto stamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The random part keeps apart mails written in the same millisecond.
    const auto file = _folder / (std::to_string(stamp) + "-" + secretHash(randomSecret()).substr(0, 8) + ".eml");
    // O_EXCL makes a name clash fail instead of overwriting another mail.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    bool ok =
        fd >= 0 && ::write(fd, message.text.data(), message.text.size()) == static_cast<ssize_t>(message.text.size());
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        log::error("Cannot write mail file " + file.string());
    return ok;
}

bool MailOutbox::sendBySmtp(const MailMessage& message)
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    const std::string from = bareAddress(message.from);
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + bareAddress(message.to) + ">").c_str());
    Upload upload{message.text};
    curl_easy_setopt(curl, CURLOPT_URL, _relay.url.c_str());
    // Credentials never travel in the clear; an anonymous local relay may go without TLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(_relay.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!_relay.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, _relay.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, _relay.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
    // libcurl copies the string options, but not this list or the upload state, so both must live
    // until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Limits the whole transfer, connecting included, so a stalled relay holds the calling thread
    // for 30 seconds at most.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for timeouts, which is not safe in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        log::error(std::string("Cannot send mail through the SMTP relay: ") + curl_easy_strerror(result));
    return result == CURLE_OK;
}

} // namespace quorrel::server::auth
