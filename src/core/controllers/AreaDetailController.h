#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <variant>

#include "core/controllers/LiveDetailController.h"
#include "core/models/KeyedListModel.h"
#include "core/providers/ProviderFamily.h"
#include "core/records/AreaDetailState.h"
#include "core/services/LivePause.h"
#include "model/Result.h"

class AreaRepository;
class CurrentCompany;
class DatabaseService;
class FixtureRepository;
class LiveSyncService;
class PhotoFiles;
class PhotoUploadQueue;
class PoleRepository;
class PoleFloodRepository;
class SettingsStore;
class SyncEngine;
class TemplateRepository;

// A saved pole or fixture as a picker offers it: its name and the JSON text of its record's local row.
struct TemplateChoice
{
    QString name;
    QString data;
    bool isGlobal = false;
};

struct TemplateChoices
{
    QList<TemplateChoice> local;
    QList<TemplateChoice> global;

    bool isEmpty() const { return local.isEmpty() && global.isEmpty(); }
    qsizetype size() const { return local.size() + global.size(); }
};

// One area for the area screen, and every flow that changes it: its poles and fixtures opened, copied,
// deleted, saved as templates and made from templates, and the area itself edited. It holds the current
// AreaDetailState and says `changed` whenever that is replaced. What the device holds is shown at once,
// for a team audit too; live sync reads the cloud behind it and its values replace the stored ones as
// they come. Every write goes local first with its queue entries and is shown at once; a shared audit's
// push is started behind it. Failures of the writes reach the caller; a cloud read that fails or does not
// answer within `cloudWait` is told in the state (`cloudRead`) and leaves the stored rows on screen.
class AreaDetailController : public LiveDetailControllerOf<AreaDetailState>
{
    Q_OBJECT

public:
    struct Dependencies
    {
        DatabaseService* database = nullptr;
        std::shared_ptr<AreaRepository> areas;
        std::shared_ptr<PoleRepository> poles;
        std::shared_ptr<FixtureRepository> fixtures;
        std::shared_ptr<TemplateRepository> templates;
        SettingsStore* settings = nullptr;
        const CurrentCompany* company = nullptr;
        std::shared_ptr<LiveSyncService> liveSync; // required
        std::shared_ptr<SyncEngine> syncEngine;
        std::shared_ptr<PhotoUploadQueue> photos;
        std::shared_ptr<PhotoFiles> files;
        std::shared_ptr<PoleFloodRepository> floods;
        // How long a cloud read may go unanswered before the screen says so.
        std::chrono::milliseconds cloudWait{10000};
    };

    AreaDetailController(QString projectId, QString areaId, bool isCloud, Dependencies dependencies);
    ~AreaDetailController() override;

    const QString& areaId() const { return m_areaId; }

    // Shows the area as the device holds it, then, for a shared audit, reads the cloud again.
    QCoro::Task<> refresh() override;

    // After an editor saved: the record it edited, or the newest of its list when it made one, is read
    // again and updated in its place, with the fixtures a pole's save may have moved; nothing else is
    // read, here or in the cloud. Answers the id of the record read.
    std::optional<QString> refreshSaved(bool isPole, const std::optional<QString>& id);

    QCoro::Task<> deletePole(QString poleId);
    QCoro::Task<> deleteFixture(QString fixtureId);
    // The copy is placed first; its id is returned.
    QCoro::Task<QString> copyPole(Pole pole);
    QCoro::Task<QString> copyFixture(Fixture fixture);

    // A local template of this audit; answers its name, or the database's refusal (code "write"). Photos
    // stay out of it, since a template may later be shared with the company and a local photo path means
    // nothing on another device.
    Result<QString> savePoleAsTemplate(const Pole& pole);
    Result<QString> saveFixtureAsTemplate(const Fixture& fixture);
    static QString templateName(const Pole& pole);
    static QString templateName(const Fixture& fixture);

    // This audit's templates, newest first, and the company's when the device is signed in to one.
    QCoro::Task<TemplateChoices> poleTemplates();
    QCoro::Task<TemplateChoices> fixtureTemplates();
    // The two halves of those, for a picker that shows the device's at once: this audit's templates,
    // read from the device; whether the company's are read at all (signed in to a real company); and the
    // company's, none when the cloud failed or did not answer.
    TemplateChoices localTemplates(bool isPole) const;
    bool offersCompanyTemplates() const;
    // The company's templates as last read on this device (by a picker or the library), for a picker to
    // show while it reads them again and to keep when that read fails.
    QList<TemplateChoice> lastCompanyTemplates(bool isPole) const;
    QCoro::Task<std::optional<QList<TemplateChoice>>> companyTemplates(bool isPole);
    // A new record in this area from a template's data; answers its id. Fails, having written nothing,
    // with the code of poleOfTemplate for data that is no record, and "write" when the database refuses.
    QCoro::Task<Result<QString>> createPoleFromTemplate(QString data);
    QCoro::Task<Result<QString>> createFixtureFromTemplate(QString data);
    // The record a template's data holds: code "template" for data that is not a JSON object, "row" (with
    // the column) for an object that is not a record.
    static Result<Pole> poleOfTemplate(const QString& data);
    static Result<Fixture> fixtureOfTemplate(const QString& data);
    // The data of a template row: the cloud key when present, else the local one; empty when neither
    // holds text.
    static QString templateData(const QVariantMap& row, bool isPole);

    // Saves the edited area and queues for upload the panel photos it did not have before.
    QCoro::Task<Result<std::monostate>> saveArea(Area edited);
    // saveArea without the push and the reload; fails (code "write"), having written nothing, when the
    // database refuses it.
    Result<std::monostate> writeArea(const Area& edited);

    // Copies each file into the audit's photo folder as the panel's next photo, saves the area and queues
    // the copy for upload, one file after the other. Stops at the first file that is refused, or whose
    // area the database does not take, and answers its error; the photos stored before it stay.
    std::optional<Error> addPanelPhotos(const QStringList& sourceFiles);
    // Takes the photo out of the panel and out of the upload queue, so that neither the photo pass nor a
    // live refresh brings it back; the stored file stays.
    void removePanelPhoto(int index);

    // Live changes, applied in place: a changed record keeps its place in its list, a new one joins in
    // the list's order (newest first), a removed one leaves; nothing else on screen is replaced.
    void applyLivePole(const Pole& pole);
    void applyLiveFixture(const Fixture& fixture);
    void applyLiveArea(const Area& area);
    void removeLivePole(const QString& poleId);
    void removeLiveFixture(const QString& fixtureId);

    // Held while a sheet or dialog is open: live sync publishes nothing to the screens meanwhile.
    LivePause pauseLive() const { return LivePause(m_deps.liveSync); }

    // The area's poles and fixtures as the screen lists them, newest first. They follow each new state
    // before `changed` is sent (a view reads them, not the state, while they tell it): a record that
    // changed is a dataChanged of its row, one that came or went a row inserted or removed.
    KeyedListModel<Pole>* poleRows() { return &m_poleRows; }
    KeyedListModel<Fixture>* fixtureRows() { return &m_fixtureRows; }

    // A large area is first shown with this many of each list (more than a screenful of cards) and the
    // area's totals; the rest follows in runs of kRun, each read within a frame, between which input runs.
    static constexpr int kFirstRead = 40;
    static constexpr int kRun = 500;

private:
    template <typename Record>
    void applyLiveRecord(QList<Record> AreaDetailState::*list, const Record& record);
    // A listed record replaced in or taken out of its list's model (by `change`) and the state, without
    // copying the other records; false, having changed nothing, when the record is not listed.
    template <typename Record, typename Change>
    bool changeListed(QList<Record> AreaDetailState::*list, const QString& id, Change change);
    template <typename Record> void removeLiveRecord(QList<Record> AreaDetailState::*list, const QString& id);
    template <typename Record> KeyedListModel<Record>& rowsOf();
    template <typename Record> void showLiveList(QList<Record> AreaDetailState::*list, QList<Record> next);
    void stateReplaced() override;
    // The lists of an earlier load out of the models, their records freed after kReleaseDelay.
    void releaseEarlierLists();
    static constexpr std::chrono::milliseconds kReleaseDelay{100};
    QCoro::Task<AreaDetailState> build() override;
    void afterFirstShown() override;
    void showStored() override;
    // A record written here (a copy, one from a template, or a delete): shown in its place or taken
    // out, then pushed.
    void showWritten(bool isPole, const QString& id);
    AreaDetailState storedState(AreaDetailState state) const;
    bool liveHoldsThisArea() const;
    // Enters live sync (or pulls again once entered), then shows what it stored.
    QCoro::Task<> readCloud(bool entering);
    void onCloudWaitOver();
    void listenLiveSync(QObject* context) override;
    void leaveLiveSync() override;
    AreaDetailState loadFromDatabase(AreaDetailState state) const;
    AreaDetailState loadFirstFromDatabase(AreaDetailState state) const;
    QCoro::Task<> readRest(int generation);
    // Lists still being read are read whole at once, before anything changes them, and the runs stop;
    // true when they were. Nothing is published: the caller publishes the whole lists, never in place.
    bool completeLists();
    AreaDetailState withLiveValues(AreaDetailState state) const;
    // What live sync fetched, with this device's unsent changes in place of the cloud's rows.
    Area shownArea(const Area& fetched) const;
    QList<Pole> shownPoles(QList<Pole> fetched) const;
    QList<Fixture> shownFixtures(QList<Fixture> fetched) const;
    QCoro::Task<TemplateChoices> templates(bool isPole);

    QString m_areaId;
    Dependencies m_deps;
    KeyedListModel<Pole> m_poleRows;
    KeyedListModel<Fixture> m_fixtureRows;
    // Live sync took this area: later reads pull again instead of entering again.
    bool m_enteredLive = false;
    QTimer m_cloudWait;
    // A newer read replaces the answer of an older one still under way.
    int m_cloudReads = 0;
    // A later read of the lists stops the runs of an earlier one.
    int m_listReads = 0;
};

// The family argument: one controller per area and cloud flag.
struct AreaDetailArgs
{
    QString areaId;
    bool isCloud = false;
    QString projectId;

    bool operator==(const AreaDetailArgs&) const = default;
    QString toString() const;
};

extern const ProviderFamily<std::shared_ptr<AreaDetailController>, AreaDetailArgs>
    areaDetailControllerProvider;
