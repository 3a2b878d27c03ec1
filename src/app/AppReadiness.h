#pragma once

// Whether the start-up has come far enough for the application view: loading until its computation ends,
// then ready with its answer (true when the start-up sequence finished, false when it failed), or
// failed with the Error that kept the answer from being computed at all. It moves once and stays.
//   connect(readiness, &AppReadiness::stateChanged, this, [this](AppReadiness::State s) { ... });
//   readiness->start();

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "model/Result.h"

class AppReadiness : public QObject
{
    Q_OBJECT

public:
    enum class State { loading, ready, failed };
    Q_ENUM(State)

    using Compute = std::function<QCoro::Task<bool>()>;

    explicit AppReadiness(Compute compute, QObject* parent = nullptr);

    // Runs the computation the first time; later calls change nothing.
    void start();

    State state() const;
    // Empty while loading; then the answer or the Error that prevented it.
    const std::optional<Result<bool>>& result() const { return m_result; }

Q_SIGNALS:
    void stateChanged(AppReadiness::State state);

private:
    static QCoro::Task<> run(QPointer<AppReadiness> self, std::shared_ptr<Compute> compute);
    void settle(Result<bool> result);

    std::shared_ptr<Compute> m_compute;
    bool m_started = false;
    std::optional<Result<bool>> m_result;
};
