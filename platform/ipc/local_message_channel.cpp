#include "platform/ipc/local_message_channel.h"

#include "platform/ipc/system_information.h"

#include <nanomsg/nn.h>
#include <nanomsg/pair.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Halvorn {

namespace {

constexpr std::string_view kIpcScheme = "ipc://";

void setOption(int socket, int option, int value)
{
    nn_setsockopt(socket, NN_SOL_SOCKET, option, &value, sizeof value);
}

} // namespace

std::string LocalChannelAddress(std::string_view id)
{
    return "ipc:///tmp/qvdr_xjexcon_" + std::string(id) + ".ipc";
}

LocalMessageChannel::LocalMessageChannel() : m_address("ipc:///tmp/qvdr_xjexcon.ipc") {}

LocalMessageChannel::LocalMessageChannel(std::string address) : m_address(std::move(address)) {}

LocalMessageChannel::~LocalMessageChannel()
{
    close();
    // A socket whose bind or connect failed is still open.
    if (m_socket != -1)
        nn_close(m_socket);
}

bool LocalMessageChannel::peerFileTrusted(bool mustExist) const
{
    if (!m_address.starts_with(kIpcScheme))
        return true;
    const std::string path = m_address.substr(kIpcScheme.size());
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT && !mustExist;
    // Only a socket of this user: in a shared folder anyone may leave a
    // socket, or a link to one, under the expected name.
    return S_ISSOCK(status.st_mode) && status.st_uid == geteuid();
}

bool LocalMessageChannel::open(bool connect)
{
    if (m_connected)
        return true;
    if (m_socket == -1) {
        m_socket = nn_socket(AF_SP, NN_PAIR);
        if (m_socket != -1) {
            setOption(m_socket, NN_RCVTIMEO, kTimeoutMs);
            setOption(m_socket, NN_SNDTIMEO, kTimeoutMs);
            setOption(m_socket, NN_RCVMAXSIZE, kMaximumMessageSize);
        }
    }
    if (m_socket == -1) {
        std::printf("nn_socket failed with error code %d\n", nn_errno());
        return false;
    }
    int endpoint = -1;
    int error = EACCES;
    if (!connect) {
        endpoint = nn_bind(m_socket, m_address.c_str());
        if (endpoint < 0)
            error = nn_errno();
        else if (m_address.starts_with(kIpcScheme))
            ::chmod(m_address.c_str() + kIpcScheme.size(), S_IRUSR | S_IWUSR);
    } else if (peerFileTrusted(false)) {
        endpoint = nn_connect(m_socket, m_address.c_str());
        if (endpoint < 0)
            error = nn_errno();
    }
    if (endpoint < 0) {
        std::printf("nn_bind/nn_connect failed with error code %d\n", error);
        return false;
    }
    m_connected = true;
    return true;
}

bool LocalMessageChannel::close()
{
    if (m_socket == -1 || !m_connected)
        return true;
    m_connected = false;
    if (nn_close(m_socket) != 0) {
        std::printf("nn_close failed with error code %d\n", nn_errno());
        return false;
    }
    m_socket = -1;
    return true;
}

int LocalMessageChannel::send(const std::string& message, bool blocking)
{
    if (!peerFileTrusted(false))
        return -1;
    return nn_send(m_socket, message.data(), message.size(), blocking ? 0 : NN_DONTWAIT);
}

std::string LocalMessageChannel::receive(bool blocking)
{
    if (!peerFileTrusted(false)) {
        std::printf("nn_recv failed with error code %d\n", EACCES);
        return {};
    }
    void* buffer = nullptr;
    const int length = nn_recv(m_socket, &buffer, NN_MSG, blocking ? 0 : NN_DONTWAIT);
    if (length >= 0) {
        std::string result;
        if (length > 0)
            result.assign(static_cast<const char*>(buffer), size_t(length));
        nn_freemsg(buffer);
        return result;
    }
    const int error = nn_errno();
    // A blocking receive that runs out of time reports ETIMEDOUT here.
    const bool timedOut = blocking && (error == EAGAIN || error == ETIMEDOUT);
    if (timedOut)
        std::printf("nn_recv timed out!\n");
    else if (error != EAGAIN)
        std::printf("nn_recv failed with error code %d\n", error);
    return {};
}

std::string LocalMessageChannel::request(const std::string& message, bool blocking)
{
    send(message, blocking);
    return receive(true);
}

const SystemInfo& LocalMessageChannel::getSystemInfo()
{
    static SystemInfo record;
    const SystemInformation& info = systemInformation();
    record.userName.assignUtf8(info.userName.c_str());
    record.computerName.assignUtf8(info.computerName.c_str());
    record.platform.assignUtf8(info.platform.c_str());
    record.osName.assignUtf8(info.osName.c_str());
    record.reserved = String();
    record.platformCode = info.platformCode;
    record.majorVersion = info.majorVersion;
    record.minorVersion = info.minorVersion;
    record.buildNumber = info.buildNumber;
    return record;
}

} // namespace Halvorn
