// The one translation unit that holds Asio's and Beast's function bodies.
#include <utility> // g++ 12 with Boost 1.74: Beast needs std::exchange declared first

#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
