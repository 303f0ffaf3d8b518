#pragma once
// The pages that mailed links open (e-mail verification, password reset): Spanish HTML that loads
// nothing from anywhere, is never cached and never passes its address (which holds a one-time code)
// on to another site.

#include "server/http/HttpMessage.h"

#include <string>

namespace quorrel::server::auth {

// A page with a heading and `bodyHtml` under it. `title` is plain text; `bodyHtml` is markup, so
// whatever it shows from outside must already be escaped (htmlEscape).
[[nodiscard]] http::HttpResponse actionPage(int status, const std::string& title, const std::string& bodyHtml);

} // namespace quorrel::server::auth
