#include "lib.qtx/source/application/single_application.h"

#include "foundation/logging/log_categories.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLockFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>

namespace {

constexpr char kAcknowledge = 0x06;
constexpr int kHeaderBytes = 4;
// A start probing for a running instance waits this long for it to answer.
constexpr int kProbeTimeoutMs = 2000;
// The decision between listening and handing over is one at a time.
constexpr int kLockTimeoutMs = 10000;
// A connection that does not deliver its whole message in this time is dropped.
constexpr int kReceiveTimeoutMs = 10000;

int RemainingMs(const QElapsedTimer& timer, int timeoutMs)
{
    return int(qMax<qint64>(0, timeoutMs - timer.elapsed()));
}

} // namespace

TSingleApplication::TSingleApplication(const QString& applicationId, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_applicationId(applicationId)
{
}

TSingleApplication::~TSingleApplication()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString TSingleApplication::channelPath() const
{
    const QString folder = SafeRuntimeFolder();
    if (folder.isEmpty())
        return {};
    QString name = m_applicationId;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
}

bool TSingleApplication::isListening() const
{
    return m_server && m_server->isListening();
}

bool TSingleApplication::isRunning()
{
    if (m_state != EState::Undecided)
        return m_state == EState::PeerRuns;
    m_state = EState::Alone;
    const QString path = channelPath();
    if (path.isEmpty()) {
        qCWarning(LogExchange) << "No private runtime folder: this instance cannot be reached by later starts";
        return false;
    }
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs)) {
        qCWarning(LogExchange) << "The single-instance lock stays taken:" << lock.error();
        return false;
    }

    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeTimeoutMs)) {
        m_state = EState::PeerRuns;
        return true;
    }

    // Nobody answers: a socket file left by a process that died goes.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleApplication::acceptConnections);
    if (!m_server->listen(path)) {
        qCWarning(LogExchange).noquote() << "The single-instance channel could not listen:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_state = EState::Listening;
    return false;
}

bool TSingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    const QByteArray text = message.toUtf8();
    if (text.size() > kMaxMessageBytes)
        return false;
    const QString path = channelPath();
    if (path.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(RemainingMs(timer, timeoutMs)))
        return false;
    if (!LocalPeerIsOwnUser(socket.socketDescriptor())) {
        qCWarning(LogExchange) << "The instance on the single-instance channel belongs to another user: refused";
        return false;
    }
    QByteArray frame(kHeaderBytes, '\0');
    qToBigEndian(quint32(text.size()), frame.data());
    frame += text;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(RemainingMs(timer, timeoutMs)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(RemainingMs(timer, timeoutMs)))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledge;
}

void TSingleApplication::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!LocalPeerIsOwnUser(socket->socketDescriptor())) {
            qCWarning(LogExchange) << "A process of another user on the single-instance channel: refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void TSingleApplication::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    char header[kHeaderBytes];
    socket->peek(header, kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > kMaxMessageBytes) {
        qCWarning(LogExchange) << "A single-instance message of" << length << "bytes: refused";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
        return;
    socket->skip(kHeaderBytes);
    const QString message = QString::fromUtf8(socket->read(length));
    socket->write(&kAcknowledge, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(message);
}
