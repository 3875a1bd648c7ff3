#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace schemagen::testing {

// A TCP socket that listens on 127.0.0.1 at the first free X display port
// (6000 + display, from display 100 on) for as long as it lives; it accepts
// nothing unless its owner does.
class LoopbackXPort {
public:
    LoopbackXPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        for (display_ = 100; display_ < 400; ++display_) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + display_));
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        }
        if (::listen(fd_, 4) != 0) ADD_FAILURE() << "cannot listen on an X display port";
    }
    ~LoopbackXPort() { ::close(fd_); }
    LoopbackXPort(const LoopbackXPort&) = delete;
    LoopbackXPort& operator=(const LoopbackXPort&) = delete;

    int fd() const { return fd_; }
    // The X display name of the port.
    std::string Display() const { return "127.0.0.1:" + std::to_string(display_); }

private:
    int fd_;
    int display_ = 0;
};

}  // namespace schemagen::testing
