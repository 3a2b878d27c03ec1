#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/KeyedListModel.h"
#include "core/providers/ProviderFamily.h"
#include "core/records/TemplateLibraryCards.h"
#include "core/records/TemplateLibraryState.h"
#include "core/services/AuditCloudClient.h"
#include "core/settings/CloudScope.h"
#include "model/Result.h"

class CurrentCompany;
class DatabaseService;
class SettingsStore;
class TemplateLibraryChannel;
class TemplateRepository;

// What a template action did. Refused: the user's rights or the settings do not allow it, and nothing
// was touched. Failed: a store refused or broke; `error` says how (a local failure is no table error).
struct TemplateActionResult
{
    enum class Outcome { done, refused, failed };

    Outcome outcome = Outcome::done;
    std::optional<Error> error;

    bool acted() const { return outcome == Outcome::done; }
    // The table service's row-level-security refusal that outlasted the session retry.
    bool isSessionExpired() const;
};

// The template library of one audit: its local pole and fixture templates and the company's global
// ones, read again 350 ms after the last change on the company's templates channel. Every new state is
// stored and then said with `stateChanged`; whoever listens connects with a context that dies with it.
// The actions check the user's rights themselves, whatever the screen shows, and end with a refresh
// once they have reached a store.
class TemplateLibraryController : public QObject,
                                  public std::enable_shared_from_this<TemplateLibraryController>
{
    Q_OBJECT

public:
    struct Dependencies
    {
        DatabaseService* database = nullptr;
        std::shared_ptr<TemplateRepository> templates;
        SettingsStore* settings = nullptr;
        CurrentCompany* company = nullptr;
        std::shared_ptr<TemplateLibraryChannel> channel;
    };
    struct Options
    {
        std::chrono::milliseconds refreshDelay{350};
    };

    TemplateLibraryController(QString projectId, Dependencies dependencies);
    TemplateLibraryController(QString projectId, Dependencies dependencies, Options options);
    ~TemplateLibraryController() override;

    const QString& projectId() const { return m_projectId; }
    const TemplateLibraryState& state() const { return m_state; }
    bool isRefreshPending() const { return m_refreshTimer.isActive(); }
    // The cards of a kind's tab, and the same as the rows of its list, following the state.
    const TemplateTab& tab(TemplateKind kind) const { return m_tabs[index(kind)]; }
    KeyedListModel<TemplateRow>* rows(TemplateKind kind) { return &m_rows[index(kind)]; }
    const TemplateRow* row(TemplateKind kind, const QString& key) const
    {
        return m_rows[index(kind)].find(key);
    }

    // The screen's start: the settings, then configure. Fails (code "read", or "row" for unreadable
    // settings) as refresh does.
    QCoro::Task<Result<TemplateLibraryState>> loadLibrary();
    QCoro::Task<Result<TemplateLibraryState>> configure(std::optional<QString> schema,
        std::optional<QString> companyUserId, std::optional<QString> deviceTag, bool isCompanyAdmin,
        bool cloudEnabled, std::optional<QString> userName);
    // Fails (code "read") when a local read fails; the state then stops loading and keeps the lists it
    // had, or, when no read has succeeded yet, stays loading. A failed cloud read is told in the state.
    QCoro::Task<Result<TemplateLibraryState>> refresh();
    QCoro::Task<std::optional<QList<QJsonObject>>> fetchCloudTemplates(TemplateKind kind, CloudScope scope);
    QCoro::Task<> subscribeTemplateChanges(QString schema);

    // A burst of calls gives one refresh, one delay after the last.
    void scheduleRefresh();
    void onTemplatesChanged() { scheduleRefresh(); }

    bool canModifyTemplate(const QJsonObject& cloudRow) const;

    // A global template only for a company admin; without a company scope nothing is deleted and the
    // action fails.
    QCoro::Task<TemplateActionResult> deleteTemplate(TemplateKind kind, QString templateId, bool isCloud);
    // Only the user's own global template: a local copy in this audit first, then the global row goes.
    QCoro::Task<TemplateActionResult> saveCloudTemplateLocally(TemplateKind kind, QJsonObject cloudRow);
    // Only on a configured device: the global row first (without local photo paths), then the local one goes.
    QCoro::Task<TemplateActionResult> uploadTemplate(TemplateKind kind, QVariantMap localRow);

    QCoro::Task<TemplateActionResult> deletePoleTemplate(QString templateId, bool isCloud)
    {
        return deleteTemplate(TemplateKind::pole, std::move(templateId), isCloud);
    }
    QCoro::Task<TemplateActionResult> deleteFixtureTemplate(QString templateId, bool isCloud)
    {
        return deleteTemplate(TemplateKind::fixture, std::move(templateId), isCloud);
    }
    QCoro::Task<TemplateActionResult> saveCloudPoleTemplateLocally(QJsonObject cloudRow)
    {
        return saveCloudTemplateLocally(TemplateKind::pole, std::move(cloudRow));
    }
    QCoro::Task<TemplateActionResult> saveCloudFixtureTemplateLocally(QJsonObject cloudRow)
    {
        return saveCloudTemplateLocally(TemplateKind::fixture, std::move(cloudRow));
    }
    QCoro::Task<TemplateActionResult> uploadPoleTemplate(QVariantMap localRow)
    {
        return uploadTemplate(TemplateKind::pole, std::move(localRow));
    }
    QCoro::Task<TemplateActionResult> uploadFixtureTemplate(QVariantMap localRow)
    {
        return uploadTemplate(TemplateKind::fixture, std::move(localRow));
    }

    // Cancels the pending refresh and leaves the channel; nothing is refreshed or said on its behalf after.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void stateChanged(const TemplateLibraryState& state);

private:
    void updateState(TemplateLibraryState state);
    static int index(TemplateKind kind) { return kind == TemplateKind::pole ? 1 : 0; }
    std::optional<CloudScope> cloudScope() const;
    bool isDemoDevice() const;
    QCoro::Task<TemplateActionResult> finish(TemplateActionResult result);

    QString m_projectId;
    Dependencies m_deps;
    Options m_options;
    TemplateLibraryState m_state;
    TemplateTab m_tabs[2];
    KeyedListModel<TemplateRow> m_rows[2]{
        KeyedListModel<TemplateRow>{[](const TemplateRow& row) { return row.key; }},
        KeyedListModel<TemplateRow>{[](const TemplateRow& row) { return row.key; }}};
    QTimer m_refreshTimer;
    bool m_disposed = false;
    bool m_hasLoaded = false;
};

// The family argument: one controller per audit.
struct TemplateLibraryArgs
{
    QString projectId;

    bool operator==(const TemplateLibraryArgs&) const = default;
    QString toString() const { return projectId; }
};

extern const ProviderFamily<std::shared_ptr<TemplateLibraryController>, TemplateLibraryArgs>
    templateLibraryControllerProvider;
