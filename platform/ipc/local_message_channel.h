#pragma once

// LocalMessageChannel: a one-to-one pipe of opaque messages to a companion
// process of the same user, over a nanomsg pair socket. Failures come back
// as false, -1 or an empty message, with a line on standard output.
//
// The peer is checked: before connecting, and before every send and receive,
// a socket file at an "ipc://" address must be a socket owned by this user
// (not a link), and a socket this side binds is made private (mode 0600).
// Incoming messages larger than kMaximumMessageSize are refused by nanomsg.
// One thread at a time.

#include "base/string.h"
#include "base/types.h"

#include <string>
#include <string_view>

namespace Halvorn {

// The companion's view of this machine, taken from SystemInformation.
struct SystemInfo
{
    String userName;
    String computerName;
    String platform;
    String osName;
    String reserved; // stays empty
    int32 platformCode = 0;
    int32 majorVersion = 0;
    int32 minorVersion = 0;
    int32 buildNumber = 0;
};

// "ipc:///tmp/qvdr_xjexcon_" + id + ".ipc"; one pipe per user when the id is
// made from the user's name.
std::string LocalChannelAddress(std::string_view id);

class LocalMessageChannel
{
public:
    static constexpr int kTimeoutMs = 4000;
    static constexpr int kMaximumMessageSize = 1 << 20;

    // "ipc:///tmp/qvdr_xjexcon.ipc"
    LocalMessageChannel();
    explicit LocalMessageChannel(std::string address);
    ~LocalMessageChannel();

    LocalMessageChannel(const LocalMessageChannel&) = delete;
    LocalMessageChannel& operator=(const LocalMessageChannel&) = delete;

    // Connects (flag set) or binds; true at once when already connected. After
    // a failed bind or connect the socket stays for the next attempt.
    bool open(bool connect);
    bool close();
    // One message; bytes sent or -1. Waits at most kTimeoutMs when blocking.
    int send(const std::string& message, bool blocking);
    // One message, or empty when none arrived (within kTimeoutMs when blocking).
    std::string receive(bool blocking);
    // Sends, then waits for one answer; empty after the time-out.
    std::string request(const std::string& message, bool blocking);

    // One shared record, refilled on every call; main thread only.
    static const SystemInfo& getSystemInfo();

    const std::string& address() const { return m_address; }
    int socket() const { return m_socket; }
    bool isConnected() const { return m_connected; }

private:
    // Whether the socket file of an "ipc://" address may be talked to.
    bool peerFileTrusted(bool mustExist) const;

    std::string m_address;
    int m_socket = -1;
    bool m_connected = false;
};

} // namespace Halvorn
