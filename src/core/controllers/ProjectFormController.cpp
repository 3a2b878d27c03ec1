/*
 * Keeps the values of an audit form and turns them into a new or an edited Project in save(),
 * which stores nothing itself. Typing arrives through userEdited(), which marks the field in
 * m_typedSincePick; a picked address passes through applyPick() and fetchPlaceDetails(), whose
 * address, city, state and postal code reach only unmarked fields. A postal code of five
 * characters or more leads to fetchUtilities(), and filterUtilityOptions() searches the names it
 * found. Both lookups can outlast the form, so they hold a QPointer to it and test it after
 * waiting. The owner defaults supply the creator of a new audit and decide whether the team switch
 * counts.
 */
#include "core/controllers/ProjectFormController.h"

#include <QLocale>
#include <QLoggingCategory>

#include "core/lookup/AddressParsing.h"
#include "core/lookup/UtilityCompanyLookup.h"
#include "core/records/AuditOwnership.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"

Q_LOGGING_CATEGORY(lcProjectForm, "vorda.projectform")

namespace {

constexpr qsizetype maxUtilitySuggestions = 8;

// The locale is fixed so that 12500 always becomes "12,500". save() strips commas before parsing,
// and a system locale that groups with dots or spaces would not survive that.
QString groupedThousands(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

// Log text only: two names give "[A, B]" and an empty list gives "[]".
QString listText(const QStringList& list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

ProjectFormController::ProjectFormController(
    QPointer<PlaceLookup> places, QPointer<UtilityCompanyLookup> utilities, QObject* parent)
    : QObject(parent)
    , m_places(std::move(places))
    , m_utilities(std::move(utilities))
{ }

// An empty project means a new audit dated now; otherwise the form is filled from the given one.
ProjectFormController::ProjectFormController(QPointer<PlaceLookup> places,
    QPointer<UtilityCompanyLookup> utilities, std::optional<Project> project, QDateTime now, QObject* parent)
    : ProjectFormController(std::move(places), std::move(utilities), parent)
{
    m_project = std::move(project);
    m_auditDate = now;
    if (!m_project)
        return;
    const Project& p = *m_project;
    // setText() is used instead of userEdited(), so the stored texts are not marked as typed and a
    // later address pick may replace them.
    setText(Field::Address, p.address.value_or(QString()));
    setText(Field::City, p.city.value_or(QString()));
    setText(Field::State, p.state.value_or(QString()));
    setText(Field::PostalCode, p.postalCode.value_or(QString()));
    setText(Field::Name, p.name);
    setText(Field::ClientName, p.clientName.value_or(QString()));
    setText(Field::SquareFeet, p.buildingSqFt ? groupedThousands(*p.buildingSqFt) : QString());
    setText(Field::UtilityCompany, p.utilityCompany.value_or(QString()));
    setText(Field::SummaryNotes, p.summaryNotes.value_or(QString()));
    m_buildingType = p.buildingType;
    // The form's audit date is the project's createdAt, so it replaces the default set above;
    // save() writes it back to the same field.
    m_auditDate = p.createdAt;
    m_allowTeamEditing = p.allowTeamEditing;
    // Keeps an address pick from renaming an existing audit. Emptying the name by hand or with
    // clearName() lifts this.
    m_nameHasText = true;
}

// An audit opened with a stored postal code gets its utility names without any typing.
// fetchUtilities() trims the text and checks its length again.
void ProjectFormController::start(SettingsStore* settings, const CurrentCompany* company)
{
    loadUserDefaults(settings, company);
    if (text(Field::PostalCode).size() >= 5)
        fetchUtilities();
}

// Without settings, or when reading them throws, the owner stays unknown. The form still works,
// but showsTeamEditing() is then false and a new audit gets no creator fields.
void ProjectFormController::loadUserDefaults(SettingsStore* settings, const CurrentCompany* company)
{
    if (!settings)
        return;
    try {
        const AppSettings stored = settings->load();
        const bool signedIn = company && company->isConfigured();
        setOwnerDefaults(OwnerDefaults{stored.deviceTag(), stored.userName, stored.companyUserId, signedIn});
    } catch (const std::exception& error) {
        qCWarning(lcProjectForm) << "[BottomSheet] Could not read the settings:" << error.what();
    }
}

void ProjectFormController::setOwnerDefaults(std::optional<OwnerDefaults> defaults)
{
    m_owner = std::move(defaults);
    Q_EMIT changed();
}

void ProjectFormController::setBuildingType(BuildingType type)
{
    m_buildingType = type;
    Q_EMIT changed();
}

void ProjectFormController::setAuditDate(const QDateTime& date)
{
    m_auditDate = date;
    Q_EMIT changed();
}

bool ProjectFormController::isToday(const QDateTime& now) const
{
    // Compares calendar days in local time, not elapsed hours: 23:30 and 00:10 the next morning
    // are different days although forty minutes apart.
    return m_auditDate.toLocalTime().date() == now.toLocalTime().date();
}

void ProjectFormController::setAllowTeamEditing(bool allow)
{
    m_allowTeamEditing = allow;
    Q_EMIT changed();
}

// A new audit belongs to whoever fills in the form. For an existing one an unknown owner counts as
// not the owner, which keeps the team switch hidden.
bool ProjectFormController::isOwnerOfEditedAudit() const
{
    if (!m_project)
        return true;
    if (!m_owner)
        return false;
    return AuditOwnership::isCreatedBy(*m_project, m_owner->deviceTag, m_owner->companyUserId);
}

bool ProjectFormController::showsTeamEditing() const
{
    return m_owner && m_owner->configured && isOwnerOfEditedAudit();
}

void ProjectFormController::toggleDetails()
{
    m_detailsExpanded = !m_detailsExpanded;
    Q_EMIT changed();
}

// Text of spaces alone counts as empty, just as save() stores it as none.
QString ProjectFormController::detailsToggleText() const
{
    if (m_detailsExpanded)
        return QStringLiteral("Hide additional details");
    QString line = QStringLiteral("Add client name");
    if (!text(Field::ClientName).trimmed().isEmpty())
        line += QStringLiteral(" · Client name added");
    if (!text(Field::SummaryNotes).trimmed().isEmpty())
        line += QStringLiteral(" · Notes added");
    return line;
}

// Returns nothing when the name is blank and raises m_nameError for the form to show. The flag is
// recomputed on each call, so a name filled in since then lets the next attempt pass.
std::optional<Project> ProjectFormController::save(const QDateTime& now)
{
    const QString name = text(Field::Name).trimmed();
    m_nameError = name.isEmpty();
    if (m_nameError) {
        Q_EMIT changed();
        return std::nullopt;
    }
    // Undoes the grouping: " 12,500 " becomes 12500. Empty text or anything that is not a whole
    // number, such as "12 rooms", gives no size and does not block saving.
    QString digits = text(Field::SquareFeet);
    digits.remove(QLatin1Char(','));
    digits = digits.trimmed();
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    const std::optional<qint64> sqFt = ok && !digits.isEmpty() ? std::optional<qint64>(size) : std::nullopt;

    if (!m_project) {
        Project created;
        created.name = name;
        created.address = trimmedOrNone(Field::Address);
        created.city = trimmedOrNone(Field::City);
        created.state = trimmedOrNone(Field::State);
        created.postalCode = trimmedOrNone(Field::PostalCode);
        created.clientName = trimmedOrNone(Field::ClientName);
        created.buildingType = m_buildingType;
        created.buildingSqFt = sqFt;
        created.utilityCompany = trimmedOrNone(Field::UtilityCompany);
        created.summaryNotes = trimmedOrNone(Field::SummaryNotes);
        created.status = AuditStatus::draft;
        if (m_owner) {
            created.deviceId = m_owner->deviceTag;
            created.creatorName = m_owner->userName;
            created.creatorUserId = m_owner->companyUserId;
        }
        // The switch counts only for someone who is offered it, so a user who is not signed in to
        // a company creates an audit closed to the team.
        created.allowTeamEditing = showsTeamEditing() && m_allowTeamEditing;
        created.createdAt = m_auditDate;
        created.updatedAt = now;
        return created;
    }

    ProjectChanges changes;
    changes.name = name;
    // Emptied fields are cleared, not kept: the auditor sees the form as it will be stored.
    changes.address = trimmedOrNone(Field::Address);
    changes.city = trimmedOrNone(Field::City);
    changes.state = trimmedOrNone(Field::State);
    changes.postalCode = trimmedOrNone(Field::PostalCode);
    changes.clientName = trimmedOrNone(Field::ClientName);
    changes.buildingType = m_buildingType;
    changes.buildingSqFt = sqFt;
    changes.utilityCompany = trimmedOrNone(Field::UtilityCompany);
    changes.summaryNotes = trimmedOrNone(Field::SummaryNotes);
    // Only the owner decides whether the team may edit; anyone else keeps the stored choice.
    changes.allowTeamEditing = showsTeamEditing() ? m_allowTeamEditing : m_project->allowTeamEditing;
    changes.updatedAt = now;
    // The copy starts from the loaded project, so values the form does not offer, such as the
    // creator, are carried over. The audit date is assigned separately afterwards.
    Project edited = m_project->copyWith(changes);
    edited.createdAt = m_auditDate;
    return edited;
}

// The enum value is the index into m_texts, and at() throws on one outside the array. Neither the
// typed mark nor the changed signal is handled here; callers do that where it is needed.
void ProjectFormController::setText(Field field, const QString& text)
{
    m_texts.at(static_cast<size_t>(field)) = text;
}

void ProjectFormController::userEdited(Field field, const QString& typed)
{
    // A state is a postal abbreviation: stored in capitals whatever the keyboard gave.
    const QString text = field == Field::State ? typed.toUpper() : typed;
    setText(field, text);
    // From here on a pick's late details leave this field alone, until onPlaceSelected() clears
    // the marks.
    m_typedSincePick.at(static_cast<size_t>(field)) = true;
    switch (field) {
    case Field::Name:
        // The name is not trimmed for this: a single space already stops a pick from filling it,
        // although save() would refuse it.
        m_nameHasText = !text.isEmpty();
        break;
    case Field::PostalCode:
        // Runs on each edit from the fifth character on. The lookup uses the first five, so typing
        // on from "12345" to "12345-6789" gives the same location key and no second request.
        if (text.trimmed().size() >= 5)
            fetchUtilities();
        break;
    default:
        break;
    }
}

// Also lets the next pick suggest a name again.
void ProjectFormController::clearName()
{
    setText(Field::Name, {});
    m_nameHasText = false;
    Q_EMIT changed();
}

void ProjectFormController::clearAddress()
{
    setText(Field::Address, {});
    // Emptying counts as typing: confirming the place again does not bring the address back, while
    // selecting a new one does.
    m_typedSincePick.at(static_cast<size_t>(Field::Address)) = true;
    Q_EMIT changed();
}

std::optional<QString> ProjectFormController::trimmedOrNone(Field field) const
{
    const QString value = text(field).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// A fresh choice outranks earlier typing, so the marks are cleared before the fields are filled.
void ProjectFormController::onPlaceSelected(const PlaceSuggestion& suggestion)
{
    m_typedSincePick.fill(false);
    applyPick(suggestion);
}

// Keeps the marks, so corrections typed after the selection survive the confirmation.
void ProjectFormController::onPlaceConfirmed(const PlaceSuggestion& suggestion)
{
    applyPick(suggestion);
}

void ProjectFormController::applyPick(const PlaceSuggestion& suggestion)
{
    const SuggestionFields fields = parseSuggestionText(suggestion.description);
    // Raised before the new request starts, so an answer still on its way for the previous pick no
    // longer matches.
    ++m_pickSerial;
    fillFromPick(Field::Address, fields.address);
    if (!m_nameHasText)
        setText(Field::Name, fields.firstPart);
    // A part missing from the suggestion leaves the current text in place. The details requested
    // below may still fill it.
    if (fields.city)
        fillFromPick(Field::City, *fields.city);
    if (fields.state)
        fillFromPick(Field::State, *fields.state);
    if (fields.postalCode)
        fillFromPick(Field::PostalCode, *fields.postalCode);
    Q_EMIT changed();
    if (suggestion.placeId)
        fetchPlaceDetails(*suggestion.placeId);
}

// While the form exists, each way out emits placeDetailsFinished(), including failures and
// outdated answers, so a listener is not left waiting.
QCoro::Task<> ProjectFormController::fetchPlaceDetails(QString placeId)
{
    QPointer<ProjectFormController> self(this);
    // If pick 3 asks and pick 4 is made before the answer comes, 3 no longer equals 4 and the
    // answer is dropped.
    const quint64 pick = m_pickSerial;
    try {
        if (!m_places) {
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        QCoro::Task<std::optional<QJsonObject>> fetching = m_places->placeDetails(placeId);
        const std::optional<QJsonObject> answer = co_await fetching;
        // The form is gone, or a later pick has replaced this one: its answer no longer applies.
        if (!self)
            co_return;
        if (!answer || pick != m_pickSerial) {
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        const PlaceDetailsFields fields = readPlaceDetails(*answer);
        // Without usable components only the postal code is taken, out of the formatted address. A
        // missing key gives an undefined value, which isString() rejects.
        if (!fields.fromComponents) {
            const QJsonValue formatted = answer->value(QLatin1String("formattedAddress"));
            if (formatted.isString())
                fillZipFromAddress(formatted.toString());
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        if (fields.postalCode)
            fillFromPick(Field::PostalCode, *fields.postalCode);
        if (fields.city)
            fillFromPick(Field::City, *fields.city);
        if (fields.state)
            fillFromPick(Field::State, *fields.state);
        Q_EMIT changed();
        // Comes after the city and state are filled, because they are part of the location key.
        // The lookup reads the field itself, which may hold a code the user typed instead of this
        // one.
        if (fields.postalCode && fields.postalCode->size() >= 5)
            fetchUtilities();
        Q_EMIT placeDetailsFinished();
    } catch (const std::exception& error) {
        qCWarning(lcProjectForm) << "[BottomSheet] Place details failed:" << error.what();
        if (self)
            Q_EMIT placeDetailsFinished();
    }
}

void ProjectFormController::fillZipFromAddress(const QString& formattedAddress)
{
    if (const std::optional<QString> zip = extractZip(formattedAddress)) {
        fillFromPick(Field::PostalCode, *zip);
        Q_EMIT changed();
    }
}

// The single gate for values from a pick: a field typed in since the last selection is left
// untouched.
void ProjectFormController::fillFromPick(Field field, const QString& text)
{
    if (!m_typedSincePick.at(static_cast<size_t>(field)))
        setText(field, text);
}

// Looks up the utility companies for the current postal code, city and state. Callers start it
// without awaiting it, so the checks at the top have to cope with calls on every keystroke.
QCoro::Task<> ProjectFormController::fetchUtilities()
{
    QPointer<ProjectFormController> self(this);
    const QString zip = text(Field::PostalCode).trimmed();
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] _fetchUtilities called, zip=" + zip;
    if (zip.size() < 5) {
        qCInfo(lcProjectForm) << "[BottomSheet] Zip too short, returning";
        co_return;
    }
    const std::optional<QString> city = trimmedOrNone(Field::City);
    const std::optional<QString> state = trimmedOrNone(Field::State);
    const QString key = utilityLocationKey(zip.left(5), city, state);
    // Also returns for the location whose lookup is still running, since the key is stored before
    // the wait.
    if (m_lastLocationKey == key) {
        qCInfo(lcProjectForm).noquote() << "[BottomSheet] Already fetched for " + key;
        co_return;
    }
    if (m_utilityLoading) {
        // Not dropped: the newest location is asked for once the running lookup has ended.
        qCInfo(lcProjectForm) << "[BottomSheet] Already loading, skipping";
        m_utilityLookupWanted = true;
        co_return;
    }
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] Setting loading=true, locationKey=" + key;
    // Both are set before the first wait, so a call that arrives during the lookup finds it under
    // way.
    m_utilityLoading = true;
    m_lastLocationKey = key;
    Q_EMIT changed();

    // A failed lookup offers no names, as one that found none.
    QStringList utilities;
    if (m_utilities) {
        QCoro::Task<UtilityLookupResult> looking = m_utilities->getUtilities(city, state, zip.left(5));
        const UtilityLookupResult result = co_await looking;
        if (result)
            utilities = *result;
    }
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] Got result: " + listText(utilities);
    // Members may be touched only past this check; the log line above uses a local list for that
    // reason.
    if (!self) {
        qCInfo(lcProjectForm) << "[BottomSheet] Form closed before the utilities arrived";
        co_return;
    }
    qCInfo(lcProjectForm).noquote()
        << QStringLiteral("[BottomSheet] Setting _utilityOptions to %1 items").arg(utilities.size());
    m_utilityOptions = utilities;
    m_utilityLoading = false;
    Q_EMIT changed();
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] Utility options now " + listText(m_utilityOptions);
    Q_EMIT utilityLookupFinished();
    // One flag is enough for any number of skipped calls, because the rerun reads the fields
    // afresh. If A is running while B and then C are typed, only C is asked for next. Back at A,
    // the key matches and the rerun ends at once.
    if (m_utilityLookupWanted) {
        // Cleared before the call, since the new lookup may have to set it again.
        m_utilityLookupWanted = false;
        fetchUtilities();
    }
}

QStringList ProjectFormController::filterUtilityOptions(const QString& typed) const
{
    qCDebug(lcProjectForm).noquote() << "[BottomSheet] Filtering \"" + typed + "\" in "
            + listText(m_utilityOptions);
    if (m_utilityOptions.isEmpty()) {
        qCDebug(lcProjectForm) << "[BottomSheet] No options to offer (no suggestions)";
        return {};
    }
    const QString query = typed.toLower();
    if (query.isEmpty()) {
        // mid() returns the whole list when it is shorter than the limit.
        const QStringList shown = m_utilityOptions.mid(0, maxUtilitySuggestions);
        qCDebug(lcProjectForm).noquote()
            << QStringLiteral("[BottomSheet] Showing %1 (empty query)").arg(shown.size());
        return shown;
    }
    QStringList shown;
    for (const QString& option : m_utilityOptions) {
        // Matches anywhere in the name and ignores case, so "elec" finds "City Electric". Spaces
        // in the query count, as it is not trimmed.
        if (option.toLower().contains(query))
            shown.append(option);
        // Stops at the eighth match in list order; later matches appear only once the query is
        // narrowed.
        if (shown.size() == maxUtilitySuggestions)
            break;
    }
    qCDebug(lcProjectForm).noquote()
        << QStringLiteral("[BottomSheet] Showing %1 (filtered)").arg(shown.size());
    return shown;
}
