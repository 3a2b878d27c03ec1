#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "cloud/lookup/PlacesClient.h"

class QLineEdit;
class QTimer;
class QToolButton;
class SuggestionList;

// The address field of the audit form: offers the Places service's suggestions while the auditor
// types and reports a picked one, and again once the service has confirmed its coordinates.
class AddressSearchField : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        int debounceMs = 400;
        int minimumLength = 2;
        int maxListHeight = 200;
    };

    AddressSearchField(QPointer<PlacesClient> places, Options options, QWidget* parent = nullptr);
    explicit AddressSearchField(QPointer<PlacesClient> places, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* clearButton() const;
    QString text() const;
    // Programmatic write: asks nothing of the service.
    void setText(const QString& text);

    // The suggestion list as shown (descriptions, or "No predictions..."); empty while closed.
    QStringList shownSuggestions() const;
    bool isListOpen() const;
    void pick(int row);

Q_SIGNALS:
    void placeSelected(const PlaceSuggestion& suggestion);
    // The picked suggestion again, once the service has confirmed its coordinates.
    void placeConfirmed(const PlaceSuggestion& suggestion);
    void textEdited(const QString& text);
    void clearRequested();
    void suggestionsShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    QCoro::Task<> requestSuggestions(QString input);
    QCoro::Task<> confirmCoordinates(PlaceSuggestion suggestion, quint64 pick);
    void updateClearButton();

    QPointer<PlacesClient> m_places;
    Options m_options;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_clear = nullptr;
    QTimer* m_debounce = nullptr;
    SuggestionList* m_list = nullptr;
    QList<PlaceSuggestion> m_suggestions;
    quint64 m_requestSerial = 0;
    quint64 m_pickSerial = 0;
};
