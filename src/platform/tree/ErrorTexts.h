#pragma once
// Errors the client makes up itself (internal).

#include "platform/tree/TreeResult.h"

namespace quorrel::tree::detail {

inline TreeError closedError()
{
    return {QStringLiteral("closed"), QStringLiteral("The database connection was closed")};
}

inline TreeError invalidPathError()
{
    return {QStringLiteral("invalid_argument"), QStringLiteral("The path is not a valid tree path")};
}

} // namespace quorrel::tree::detail
