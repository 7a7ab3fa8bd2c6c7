#pragma once

#include "platform/power/PowerBackend.h"

#include <QList>

#include <utility>

namespace zem {

// For tests: records every request instead of passing it on, and answers with the set result.
// Pass it where the program passes its LogindPowerBackend:
//   RecordingPowerBackend power;
//   ShutdownDialog dialog(power);      or      RuntimeContext context(shell, power);
class RecordingPowerBackend : public PowerBackend {
public:
    bool request(Request request, QString* error) override
    {
        m_requests.append(request);
        if (!m_succeed && error)
            *error = m_error;
        return m_succeed;
    }

    // What the following requests answer: success, or refusal with this error text.
    void setResult(bool succeed, const QString& error = {})
    {
        m_succeed = succeed;
        m_error = error;
    }
    const QList<Request>& requests() const { return m_requests; }
    QList<Request> takeRequests() { return std::exchange(m_requests, {}); }

private:
    QList<Request> m_requests;
    QString m_error;
    bool m_succeed = true;
};

} // namespace zem
