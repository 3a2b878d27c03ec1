#include "app/AppReadiness.h"

AppReadiness::AppReadiness(Compute compute, QObject* parent)
    : QObject(parent)
    , m_compute(std::make_shared<Compute>(std::move(compute)))
{ }

void AppReadiness::start()
{
    if (m_started)
        return;
    m_started = true;
    run(this, m_compute);
}

AppReadiness::State AppReadiness::state() const
{
    if (!m_result)
        return State::loading;
    return m_result->ok() ? State::ready : State::failed;
}

QCoro::Task<> AppReadiness::run(QPointer<AppReadiness> self, std::shared_ptr<Compute> compute)
{
    // The computation and what it captured live in this frame: an answer that comes after the object
    // has gone is dropped, and nothing it uses has gone with it.
    std::optional<Result<bool>> result;
    try {
        QCoro::Task<bool> computing = (*compute)();
        result = co_await computing;
    } catch (const std::exception& e) {
        result = Error::fromException(e);
    } catch (...) {
        result = Error{{}, QStringLiteral("unknown error"), {}};
    }
    if (self)
        self->settle(std::move(*result));
}

void AppReadiness::settle(Result<bool> result)
{
    m_result = std::move(result);
    Q_EMIT stateChanged(state());
}
