/*
 * Opens TCP connections to a printer peer and parses the HOST:PORT text that names it. On POSIX,
 * each resolved address is tried with a non-blocking connect that polls until it completes, a
 * descriptor named wake becomes readable, or CONNECT_SECONDS pass. The socket is made blocking
 * again before it is returned. Windows builds keep only stubs that refuse to connect and sleep
 * without watching wake.
 */
#include "split/connection.h"

#include <cerrno>
#include <cstring>

#include "stream/system.h"

#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kaz {

#ifdef _WIN32

bool connections_supported() { return false; }

int connect_to_peer(const peer_address&, int, std::string& why) {
    why = "this build cannot connect";
    return -1;
}

// Sleep cannot watch a descriptor, so wake is ignored here and the full time always passes.
void pause_for(unsigned milliseconds, int) { Sleep(milliseconds); }

#else

bool connections_supported() { return true; }

namespace {

// Waits for events on a descriptor, or for wake; returns poll's answer for
// the descriptor: 1 ready, 0 timed out or woken, -1 failed.
int wait_on(int descriptor, short events, int milliseconds, int wake) {
    // The wake entry is always filled, but with count 1 poll looks only at the first.
    pollfd fds[2] = {{descriptor, events, 0}, {wake, POLLIN, 0}};
    nfds_t count = wake >= 0 ? 2 : 1;
    for (;;) {
        int ready = poll(fds, count, milliseconds);
        if (ready < 0 && errno == EINTR) {
            // A signal that stops the door has written to wake.
            if (wake >= 0) continue;
            // Without a wake descriptor, an interrupted wait is reported as timed out.
            return 0;
        }
        if (ready <= 0) return ready;
        // A readable wake wins even when the socket is also ready, so a stop request is never
        // mistaken for a connection.
        if (count == 2 && (fds[1].revents & POLLIN) != 0) return 0;
        return 1;
    }
}

}  // namespace

int connect_to_peer(const peer_address& address, int wake, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 candidates, which the loop tries in
    // order.
    int looked = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    if (looked != 0) {
        why = gai_strerror(looked);
        return -1;
    }
    int connected = -1;
    // Stays as the answer only when the lookup gives an empty list; otherwise each failed
    // candidate overwrites it.
    why = "no address";
    for (addrinfo* each = found; each != nullptr && connected < 0; each = each->ai_next) {
        // SOCK_CLOEXEC keeps the connection out of any process this one starts.
        int descriptor = socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC, each->ai_protocol);
        if (descriptor < 0) {
            why = std::strerror(errno);
            continue;
        }
        // Connected without blocking, so that a stop or the time allowed
        // ends the wait.
        int flags = fcntl(descriptor, F_GETFL);
        fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
        int failed = 0;
        if (connect(descriptor, each->ai_addr, each->ai_addrlen) != 0) {
            failed = errno;
            if (failed == EINPROGRESS) {
                // With CONNECT_SECONDS of 10, poll waits up to 10000 ms for the socket to become
                // writable.
                int ready = wait_on(descriptor, POLLOUT, CONNECT_SECONDS * 1000, wake);
                socklen_t size = sizeof failed;
                // SO_ERROR holds the result of the pending connect, 0 on success, and overwrites
                // EINPROGRESS in failed.
                if (ready > 0 && getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &failed, &size) != 0) failed = errno;
                // Covers both a timeout and a wake, so a stop is reported as timed out.
                if (ready == 0) failed = ETIMEDOUT;
                if (ready < 0) failed = errno;
            }
        }
        if (failed != 0) {
            why = std::strerror(failed);
            close(descriptor);
            continue;
        }
        // Blocking mode is restored so that later reads wait for data.
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        connected = descriptor;
    }
    freeaddrinfo(found);
    return connected;
}

void pause_for(unsigned milliseconds, int wake) {
    if (wake < 0) {
        // A poll with no descriptors serves as a plain sleep.
        poll(nullptr, 0, static_cast<int>(milliseconds));
        return;
    }
    pollfd fd{wake, POLLIN, 0};
    // Wake is only polled, not read, so it stays readable for later waits.
    poll(&fd, 1, static_cast<int>(milliseconds));
}

#endif

bool read_peer_address(const std::string& text, peer_address& address, std::string& why) {
    address.shown = text;
    // The last colon is used so that IPv6 colons stay in the host: "[::1]:9100" gives host "::1"
    // and port "9100".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        why = "is not HOST:PORT";
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string port = text.substr(colon + 1);
    unsigned long number = 0;
    // Five digits at most keeps number within range; the text is kept as given, so "09100" passes
    // with port "09100".
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!digits || number < 1 || number > 65535) {
        why = "has no port from 1 to 65535";
        return false;
    }
    address.host = host;
    address.port = port;
    return true;
}

}  // namespace kaz
