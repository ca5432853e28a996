/*
 * Sends each line to standard output or error as one flushed write, under a mutex that both
 * streams share.
 */
#include "core/log_sink.hpp"

#include <iostream>
#include <string>

namespace rk {

void StandardStreams::write(LogStream stream, std::string_view line) {
    std::string text(line);
    text += '\n';
    std::ostream& to = stream == LogStream::out ? std::cout : std::cerr;
    std::lock_guard lock(mutex_);
    to << text << std::flush;
}

}  // namespace rk
