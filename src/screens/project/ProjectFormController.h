#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

#include "platform/lookup/PlacesClient.h"

class UtilityLookup;

// The state and rules of the audit form, apart from its widgets: the texts, the address completion
// that fills them and the utility lookup that suggests utility companies. The sheet shows what this
// holds and reports the auditor's edits; changed() asks it to show the texts again.
class ProjectFormController : public QObject
{
    Q_OBJECT

public:
    enum class Field {
        Address,
        City,
        State,
        PostalCode,
        Name,
        ClientName,
        SquareFeet,
        UtilityCompany,
        SummaryNotes,
    };
    static constexpr int fieldCount = 9;

    ProjectFormController(
        QPointer<PlacesClient> places, QPointer<UtilityLookup> utilities, QObject* parent = nullptr);

    QString text(Field field) const { return m_texts.at(static_cast<size_t>(field)); }
    // Programmatic write: no change handler runs.
    void setText(Field field, const QString& text);
    // The auditor typed into a field: runs that field's change handler.
    void userEdited(Field field, const QString& text);

    bool nameHasText() const { return m_nameHasText; }
    void setNameHasText(bool value) { m_nameHasText = value; }
    void clearName();
    void clearAddress();

    // Address completion.
    void onPlaceSelected(const PlaceSuggestion& suggestion);
    QCoro::Task<> fetchPlaceDetails(QString placeId);
    void fillZipFromAddress(const QString& formattedAddress);

    // Utility lookup.
    QCoro::Task<> fetchUtilities();
    QStringList filterUtilityOptions(const QString& typed) const;
    const QStringList& utilityOptions() const { return m_utilityOptions; }
    bool isLookingUpUtilities() const { return m_utilityLoading; }
    std::optional<QString> lastLocationKey() const { return m_lastLocationKey; }

Q_SIGNALS:
    // The form should show the current texts and lookup state again.
    void changed();
    // A place-details answer has been applied (or dropped); lets callers wait for it.
    void placeDetailsFinished();
    // A utility lookup has ended, applied or not.
    void utilityLookupFinished();

private:
    std::optional<QString> trimmedOrNone(Field field) const;

    QPointer<PlacesClient> m_places;
    QPointer<UtilityLookup> m_utilities;
    std::array<QString, fieldCount> m_texts;
    bool m_nameHasText = false;

    quint64 m_pickSerial = 0;

    QStringList m_utilityOptions;
    bool m_utilityLoading = false;
    bool m_utilityLookupWanted = false;
    std::optional<QString> m_lastLocationKey;
};
