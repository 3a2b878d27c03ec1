/*
 * Repeats a check of whether the signed-in company is still active. start() runs check() at once,
 * and a check that may repeat arms a single-shot timer at its end, whose timeout runs the next
 * one. The interval therefore counts from the end of a check, and within one generation two checks
 * never overlap. m_running and m_generation are read again after the wait, because stop() or
 * start() may have run meanwhile.
 */
#include "core/controllers/PeriodicCompanyValidation.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"

Q_LOGGING_CATEGORY(lcCompanyValidation, "vorda.validation")

PeriodicCompanyValidation::PeriodicCompanyValidation(SettingsStore* store, const CurrentCompany* company,
    FetchActive fetchActive, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_company(company)
    , m_fetchActive(std::move(fetchActive))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        runDetached(check(m_generation), lcCompanyValidation, "[CompanyValidation] Check failed:");
    });
}

void PeriodicCompanyValidation::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    ++m_generation;
    runDetached(check(m_generation), lcCompanyValidation, "[CompanyValidation] Check failed:");
}

void PeriodicCompanyValidation::stop()
{
    m_running = false;
    m_timer.stop();
}

QCoro::Task<void> PeriodicCompanyValidation::check(int generation)
{
    if (!m_running || generation != m_generation) {
        co_return;
    }
    // The object can be destroyed while the fetch is awaited, so self must be tested before any
    // member is touched afterwards, in the catch block too.
    QPointer<PeriodicCompanyValidation> self(this);
    bool again = true;
    try {
        const AppSettings settings = m_store->load();
        // The company has an id only when signed in outside demo mode.
        const std::optional<QString> companyId = m_company ? m_company->companyId() : std::nullopt;
        if (!settings.isConnected || !companyId || settings.companyInvalid) {
            // Nothing arms the timer again, but m_running stays true: start() then does nothing
            // until stop() has been called.
            again = false;
        } else {
            auto fetch = m_fetchActive(*companyId);
            const Result<bool> active = co_await fetch;
            if (!self) {
                co_return;
            }
            // The answer is about the company asked for: the mark must not fall on the next one.
            const bool sameCompany = m_company && m_company->companyId() == companyId;
            if (!active) {
                logFailedCheck(active.error().message);
            } else if (!*active && sameCompany && generation == m_generation && m_running) {
                qCWarning(lcCompanyValidation).noquote() << "[CompanyValidation] Company is no longer active";
                AppSettingsChanges changes;
                changes.companyInvalid = true;
                // Loaded afresh, since settings may have been saved during the wait. The timer is
                // still armed after this, and the next check ends the loop on reading
                // companyInvalid.
                m_store->save(m_store->load().copyWith(changes));
            }
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        logFailedCheck(QString::fromUtf8(error.what()));
    }
    if (again && m_running && generation == m_generation) {
        m_timer.start();
    }
    Q_EMIT checked();
}

void PeriodicCompanyValidation::logFailedCheck(const QString& why) const
{
    qCInfo(lcCompanyValidation).noquote() << "[CompanyValidation] Check failed, next in"
                                          << m_timer.intervalAsDuration().count() << "ms:" << why;
}
