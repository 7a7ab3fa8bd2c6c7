#pragma once

#include "platform/shell/ShellBackend.h"

#include <QList>

#include <utility>

namespace zem {

// For tests: records every plan instead of starting it, and answers with the set result.
// Pass it where the program passes its ProcessShellBackend:
//   RecordingShellBackend shell;
//   Shell::execute(shell, ...);      or      RuntimeContext context(shell, power);
class RecordingShellBackend : public ShellBackend {
public:
    bool start(const LaunchPlan& plan, QString* error) override
    {
        m_plans.append(plan);
        if (!m_succeed && error)
            *error = m_error;
        return m_succeed;
    }
    bool startWatched(const LaunchPlan& plan, QString* error, LaunchWatcher watcher) override
    {
        const bool started = start(plan, error);
        if (started)
            m_watchers.append(std::move(watcher));
        return started;
    }
    // What was started last ends with this failure: its watcher hears of it.
    void endLastStarted(const LaunchFailure& failure)
    {
        if (!m_watchers.isEmpty() && m_watchers.last())
            m_watchers.last()(failure);
    }

    // What the following starts answer: success, or failure with this error text.
    void setResult(bool succeed, const QString& error = {})
    {
        m_succeed = succeed;
        m_error = error;
    }
    const QList<LaunchPlan>& plans() const { return m_plans; }
    QList<LaunchPlan> takePlans() { return std::exchange(m_plans, {}); }

private:
    QList<LaunchPlan> m_plans;
    QList<LaunchWatcher> m_watchers;
    QString m_error;
    bool m_succeed = true;
};

} // namespace zem
