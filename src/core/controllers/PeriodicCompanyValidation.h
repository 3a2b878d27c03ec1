#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

#include "core/services/CompanyValidationController.h"
#include "model/Result.h"

class CurrentCompany;
class SettingsStore;

// Checks the connected company at start() and then every interval; a company that is gone or inactive
// marks the settings companyInvalid, unless the device has meanwhile signed in to another company. The loop
// ends for good at a check that finds the device disconnected, the demo company or the company already
// invalid. Each start() after a stop() begins a new generation: a check of an older one, still waiting for
// its answer, ends without scheduling another, so there is never more than one loop.
class PeriodicCompanyValidation : public QObject, public CompanyValidationController
{
    Q_OBJECT

public:
    // A missing company answers false; a read that fails answers its Error.
    using FetchActive = std::function<QCoro::Task<Result<bool>>(QString companyId)>;

    PeriodicCompanyValidation(SettingsStore* store, const CurrentCompany* company, FetchActive fetchActive,
        std::chrono::milliseconds interval = std::chrono::seconds(300), QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isRunning() const { return m_running; }
    // Whether a next check is scheduled.
    bool isScheduled() const { return m_timer.isActive(); }

Q_SIGNALS:
    // A check ran to its end (the tests' clock).
    void checked();

private:
    QCoro::Task<void> check(int generation);
    void logFailedCheck(const QString& why) const;

    SettingsStore* m_store;
    QPointer<const CurrentCompany> m_company;
    FetchActive m_fetchActive;
    QTimer m_timer;
    bool m_running = false;
    int m_generation = 0;
};
