// A live printer stream over TCP, as an emulator's socket printer offers
// it: kazpdf connects to it and reads what it prints.  Where the system has
// no sockets of this kind (Windows builds), there is none.
#ifndef KAZ_SPLIT_CONNECTION_H
#define KAZ_SPLIT_CONNECTION_H

#include <string>

namespace kaz {

// Whether this build can connect.
bool connections_supported();

// Where to connect: HOST:PORT, or [ADDRESS]:PORT for an IPv6 address.
struct peer_address {
    std::string host;
    std::string port;
    std::string shown;    // as given
};

// Reads HOST:PORT.  Returns false, with why, when it is none.
bool read_peer_address(const std::string& text, peer_address& address, std::string& why);

// Connects to the peer, giving up after CONNECT_SECONDS, or as soon as
// the descriptor wake (-1 for none) can be read (a request to stop).
// Returns the connection's descriptor, or -1 with why.
constexpr int CONNECT_SECONDS = 10;
int connect_to_peer(const peer_address& address, int wake, std::string& why);

// Waits milliseconds, or until wake can be read.
void pause_for(unsigned milliseconds, int wake);

}  // namespace kaz

#endif
