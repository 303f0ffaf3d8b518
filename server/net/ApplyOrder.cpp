/*
 * Gives each thread its own current step, zero outside `run`.
 */
#include "server/net/ApplyOrder.h"

namespace quorrel::server::net {

thread_local ApplyOrder::Step ApplyOrder::t_current = 0;

} // namespace quorrel::server::net
