// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hand-over between two starts of the program: the running instance listens on a local
// socket (a named pipe on Windows) of the user's own, and a later start asks it there to bring
// its window forward, then ends.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace varnholt::ui {

// The socket's path, in the user's own runtime folder, which no other user can enter; on
// Windows the pipe's name. Empty when there is none.
QString HandOverAddress();

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    // Listens at the address. Only the holder of the instance lock calls it, so a socket left
    // there by an instance that died is stale and is replaced.
    bool Listen(const QString& address);
    QString ErrorText() const { return Server.errorString(); }

signals:
    void ShowRequested();

private:
    void Accept();

    QLocalServer Server;
};

// Asks the running instance to bring its window forward; true once it has answered.
bool HandOverToRunningInstance(const QString& address);

} // namespace varnholt::ui
