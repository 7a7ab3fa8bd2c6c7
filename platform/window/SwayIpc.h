#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <cstdint>
#include <optional>

namespace zem {

// A client of sway's IPC socket ($SWAYSOCK), speaking its documented protocol: each message is the
// magic "i3-ipc", the payload's length and the message type (both 32-bit, native byte order), then
// the payload; the reply has the same form, its payload JSON. One connection per request, each bounded
// by a timeout, so that a sway that hangs cannot stall the program. No shell, no swaymsg.
class SwayIpc {
public:
    enum class Type : uint32_t { RunCommand = 0, GetTree = 4 };

    explicit SwayIpc(QByteArray socketPath, int timeoutMs = 1000);

    QByteArray socketPath() const { return m_socketPath; }

    // The reply's JSON; nullopt with *error (when given) saying why there is none.
    std::optional<QJsonDocument> request(Type type, const QByteArray& payload, QString* error = nullptr) const;
    // Runs sway commands: Done when every one succeeded; otherwise *error holds the first reason,
    // and Refused tells a sway that answered from one that could not be reached or gave no answer.
    enum class Outcome { Done, Refused, Unreachable };
    Outcome runCommand(const QString& command, QString* error = nullptr) const;

    // One message as it goes over the socket.
    static QByteArray message(Type type, const QByteArray& payload);

private:
    QByteArray m_socketPath;
    int m_timeoutMs;
};

} // namespace zem
