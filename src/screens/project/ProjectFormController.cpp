/*
 * Keeps the form's texts in one array and fills some of them from two lookups that run as
 * coroutines. Picking an address writes what its description yields at once; place details then
 * overwrite postal code, city and state when they arrive. A postal code of five or more
 * characters, typed or from the address components, leads on to the utility lookup. Both
 * coroutines hold a QPointer to this object and test it after waiting, since the form may close
 * meanwhile. A pick serial drops overtaken place answers, and a location key keeps one place from
 * being looked up twice in a row.
 */
#include "screens/project/ProjectFormController.h"

#include <QLoggingCategory>

#include "platform/lookup/AddressParsing.h"
#include "platform/lookup/UtilityLookup.h"

Q_LOGGING_CATEGORY(lcProjectForm, "vorda.projectform")

namespace {

constexpr qsizetype maxUtilitySuggestions = 8;

QString listText(const QStringList& list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

ProjectFormController::ProjectFormController(
    QPointer<PlacesClient> places, QPointer<UtilityLookup> utilities, QObject* parent)
    : QObject(parent)
    , m_places(std::move(places))
    , m_utilities(std::move(utilities))
{ }

void ProjectFormController::setText(Field field, const QString& text)
{
    m_texts.at(static_cast<size_t>(field)) = text;
}

void ProjectFormController::userEdited(Field field, const QString& text)
{
    setText(field, text);
    switch (field) {
    case Field::Name:
        // Untrimmed, so even a single space counts as the auditor's own name and a later pick
        // leaves it alone.
        m_nameHasText = !text.isEmpty();
        break;
    case Field::PostalCode:
        // Further characters start no second lookup for the same place: fetchUtilities compares
        // the first five, so 78701 and 78701-1234 give one key while city and state stand.
        if (text.trimmed().size() >= 5)
            fetchUtilities();
        break;
    default:
        break;
    }
}

void ProjectFormController::clearName()
{
    setText(Field::Name, {});
    // Lets the next picked address fill the name again.
    m_nameHasText = false;
    Q_EMIT changed();
}

void ProjectFormController::clearAddress()
{
    setText(Field::Address, {});
    Q_EMIT changed();
}

std::optional<QString> ProjectFormController::trimmedOrNone(Field field) const
{
    const QString value = text(field).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void ProjectFormController::onPlaceSelected(const PlaceSuggestion& suggestion)
{
    const SuggestionFields fields = parseSuggestionText(suggestion.description);
    ++m_pickSerial;
    setText(Field::Address, fields.address);
    // The flag is not set by this fill, so a second pick replaces a name that the first one put
    // in.
    if (!m_nameHasText)
        setText(Field::Name, fields.firstPart);
    if (fields.city)
        setText(Field::City, *fields.city);
    if (fields.state)
        setText(Field::State, *fields.state);
    if (fields.postalCode)
        setText(Field::PostalCode, *fields.postalCode);
    Q_EMIT changed();
    if (suggestion.placeId)
        fetchPlaceDetails(*suggestion.placeId);
}

QCoro::Task<> ProjectFormController::fetchPlaceDetails(QString placeId)
{
    QPointer<ProjectFormController> self(this);
    // Compared after the wait: with pick 1 still running, a second pick raises the serial to 2 and
    // the first answer is dropped.
    const quint64 pick = m_pickSerial;
    try {
        if (!m_places) {
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        const std::optional<QJsonObject> answer = co_await m_places->placeDetails(placeId);
        // The form is gone, or a later pick has replaced this one: its answer no longer applies.
        if (!self)
            co_return;
        if (!answer || pick != m_pickSerial) {
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        const PlaceDetailsFields fields = readPlaceDetails(*answer);
        // Without address components only the postal code is taken, read out of the formatted
        // address text.
        if (!fields.fromComponents) {
            const QJsonValue formatted = answer->value(QLatin1String("formattedAddress"));
            if (formatted.isString())
                fillZipFromAddress(formatted.toString());
            Q_EMIT placeDetailsFinished();
            co_return;
        }
        if (fields.postalCode)
            setText(Field::PostalCode, *fields.postalCode);
        if (fields.city)
            setText(Field::City, *fields.city);
        if (fields.state)
            setText(Field::State, *fields.state);
        Q_EMIT changed();
        // Runs after city and state are set, because fetchUtilities reads all three from the
        // texts.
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
        setText(Field::PostalCode, *zip);
        Q_EMIT changed();
    }
}

// Runs at most one lookup at a time. The early returns emit nothing; utilityLookupFinished comes
// only from a lookup that ran to its end with the form still open.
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
    // Tested before the loading flag, so asking again for the place being looked up does not queue
    // a repeat.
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
    m_utilityLoading = true;
    m_lastLocationKey = key;
    Q_EMIT changed();

    UtilityLookupResult result;
    // Without a lookup service the result stays empty, and the options are replaced by it in the
    // same way.
    if (m_utilities)
        result = co_await m_utilities->getUtilities(city, state, zip.left(5));
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] Got result: " + listText(result.utilities);
    if (!self) {
        qCInfo(lcProjectForm) << "[BottomSheet] Form closed before the utilities arrived";
        co_return;
    }
    qCInfo(lcProjectForm).noquote()
        << QStringLiteral("[BottomSheet] Setting _utilityOptions to %1 items").arg(result.utilities.size());
    m_utilityOptions = result.utilities;
    m_utilityLoading = false;
    Q_EMIT changed();
    qCInfo(lcProjectForm).noquote() << "[BottomSheet] Utility options now " + listText(m_utilityOptions);
    Q_EMIT utilityLookupFinished();
    if (m_utilityLookupWanted) {
        // Cleared before the call, so the new lookup can note a further request of its own. It
        // reads the texts afresh: if the postal code changed twice meanwhile, just the latest is
        // looked up.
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
        const QStringList shown = m_utilityOptions.mid(0, maxUtilitySuggestions);
        qCDebug(lcProjectForm).noquote()
            << QStringLiteral("[BottomSheet] Showing %1 (empty query)").arg(shown.size());
        return shown;
    }
    QStringList shown;
    // Keeps the order of the options and matches anywhere in the name, ignoring case: "pow" finds
    // "City Power".
    for (const QString& option : m_utilityOptions) {
        if (option.toLower().contains(query))
            shown.append(option);
        if (shown.size() == maxUtilitySuggestions)
            break;
    }
    qCDebug(lcProjectForm).noquote()
        << QStringLiteral("[BottomSheet] Showing %1 (filtered)").arg(shown.size());
    return shown;
}
