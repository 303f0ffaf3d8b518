/*
 * Wraps a title and ready-made markup in a complete HTML page, and sets the response headers that
 * limit what a browser may do with it. It keeps no state; the caller chooses the status.
 */
#include "server/auth/ActionPage.h"

#include "server/auth/AccountMails.h"

namespace quorrel::server::auth {

http::HttpResponse actionPage(int status, const std::string& title, const std::string& bodyHtml)
{
    http::HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.headers["Cache-Control"] = "no-store";
    // The address holds a one-time code: it must not leak to other sites.
    response.headers["Referrer-Policy"] = "no-referrer";
    // Forms post only back to this service, and nothing may frame the page.
    response.headers["Content-Security-Policy"] =
        "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'";
    // Browsers must take the page as the declared HTML and not guess another type from its
    // content.
    response.headers["X-Content-Type-Options"] = "nosniff";
    // The styles are inline because the policy above allows no stylesheet from elsewhere. It
    // blocks scripts and images too, so adding either means widening the policy first.
    response.body = "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\">"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>"
        + htmlEscape(title)
        + "</title><style>body{font-family:sans-serif;max-width:32em;margin:3em auto;padding:0 1em;"
          "text-align:center;color:#222}h1{color:#b3122e}form{text-align:left}label{display:block;margin-top:1em}"
          "input{box-sizing:border-box;width:100%;padding:.6em;font-size:1em}"
          "button{margin-top:1.5em;width:100%;padding:.8em;font-size:1em;background:#b3122e;color:#fff;border:0;"
          "border-radius:6px}.error{color:#b3122e;font-weight:bold}</style></head><body><h1>"
        + htmlEscape(title) + "</h1>" + bodyHtml + "</body></html>";
    return response;
}

} // namespace quorrel::server::auth
