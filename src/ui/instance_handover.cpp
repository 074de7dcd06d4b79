// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/instance_handover.h"

#include "platform/single_instance.h"

#include <QLocalSocket>

namespace varnholt::ui {
namespace {

// Both end in a newline because each side waits for a whole line (canReadLine) before it reads.
const QByteArray ShowRequest = "show\n";
const QByteArray ShowAnswer = "shown\n";
// A running instance answers at once; this only bounds the wait for one that hangs.
constexpr int HandOverMilliseconds = 5000;

} // namespace

QString HandOverAddress() {
    platform::PathString address;
    // A true result from the platform call means there is no address, and the empty string then
    // makes HandOverToRunningInstance give up at once.
    if (platform::HandOverAddress(address))
        return {};
    return QString::fromStdString(address);
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    connect(&Server, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

bool InstanceServer::Listen(const QString& address) {
    // Removes a socket left behind at the address; otherwise listen() would fail on it.
    QLocalServer::removeServer(address);
    // Limits the socket to the user who runs the program.
    Server.setSocketOptions(QLocalServer::UserAccessOption);
    return Server.listen(address);
}

void InstanceServer::Accept() {
    // Takes every pending connection in one call; each socket deletes itself later once it
    // disconnects.
    while (QLocalSocket* socket = Server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only part of a line has come: the next readyRead calls this again.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == ShowRequest) {
                emit ShowRequested();
                socket->write(ShowAnswer);
                socket->flush();
            }
            // Any other line is dropped without an answer, and the caller's wait then fails or its
            // readLine does not match.
            socket->disconnectFromServer();
        });
    }
}

bool HandOverToRunningInstance(const QString& address) {
    if (address.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(address);
    // Each wait below is bounded on its own, so a hung instance costs at most a few of these
    // periods.
    if (!socket.waitForConnected(HandOverMilliseconds))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(HandOverMilliseconds))
        return false;
    // Loops because one read may bring only part of the line.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(HandOverMilliseconds))
            return false;
    return socket.readLine() == ShowAnswer;
}

} // namespace varnholt::ui
