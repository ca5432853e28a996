// Runs the app's media server without a window, for the media benchmark:
// prints its base URL on the first line and serves until stdin closes.
#include <iostream>
#include <string>

#include "shell/media_server.hpp"

int main() {
    auto server = rk::shell::MediaServer::start();
    if (!server) {
        std::cerr << server.error() << std::endl;
        return 1;
    }
    std::cout << (*server)->base_url() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
