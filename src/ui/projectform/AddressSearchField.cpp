/*
 * Wraps a line edit with a clear button and a drop-down of place suggestions. An edit by the user
 * voids earlier requests and restarts a debounce timer; when it fires, a coroutine asks the places
 * client and opens the list with the answer, provided nothing newer has happened. Picking a row
 * reports the suggestion at once and, if it has a place id, again after a second coroutine has
 * confirmed its location. Two counters, one for requests and one for picks, tell each coroutine
 * whether it has been overtaken.
 */
#include "ui/projectform/AddressSearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include "ui/projectform/SuggestionList.h"

namespace {

const QString noPredictions = QStringLiteral("No predictions...");

} // namespace

// A default argument of Options{} would not compile in the header: the nested struct's member
// initialisers are not usable until the enclosing class is complete.
AddressSearchField::AddressSearchField(QPointer<PlacesClient> places, QWidget* parent)
    : AddressSearchField(std::move(places), Options{}, parent)
{ }

AddressSearchField::AddressSearchField(QPointer<PlacesClient> places, Options options, QWidget* parent)
    : QWidget(parent)
    , m_places(std::move(places))
    , m_options(options)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("project_form_address"));
    m_edit->setPlaceholderText(QStringLiteral("Search address..."));
    layout->addWidget(m_edit);

    m_clear = new QToolButton(m_edit);
    m_clear->setObjectName(QStringLiteral("project_form_address_clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QStringLiteral("Clear address"));
    // The button leaves the text alone; emptying it is up to whoever handles clearRequested.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_list->close();
        Q_EMIT clearRequested();
    });

    m_list = new SuggestionList(
        m_edit, {m_options.maxListHeight, 0, QStringLiteral("project_form_address_suggestions"), {}});
    connect(m_list, &SuggestionList::picked, this, &AddressSearchField::pick);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(m_options.debounceMs);
    // The text is read when the timer fires. At 400 ms, keys at 0, 150 and 300 ms make one
    // request, at 700 ms, for the final text.
    connect(m_debounce, &QTimer::timeout, this, [this] { requestSuggestions(m_edit->text()); });
    connect(m_edit, &QLineEdit::textEdited, this, &AddressSearchField::onTextEdited);
    connect(m_edit, &QLineEdit::textChanged, this, &AddressSearchField::updateClearButton);
    m_edit->installEventFilter(this);
    updateClearButton();
}

QToolButton* AddressSearchField::clearButton() const
{
    return m_clear;
}

QString AddressSearchField::text() const
{
    return m_edit->text();
}

void AddressSearchField::setText(const QString& text)
{
    // Writing back the same text must change nothing, or a form refresh during typing would close
    // the list and cancel the pending request.
    if (m_edit->text() == text)
        return;
    // A pick or a clear replaces what was typed: suggestions for the typed text no longer apply.
    m_debounce->stop();
    ++m_requestSerial;
    m_list->close();
    m_edit->setText(text);
}

void AddressSearchField::updateClearButton()
{
    m_clear->setVisible(!m_edit->text().isEmpty());
    // In an edit 40 high the button is 28 square, 8 from the right edge, and the text margin is
    // 36.
    const int size = qMax(m_edit->height() - 12, 16);
    m_clear->setGeometry(m_edit->width() - size - 8, (m_edit->height() - size) / 2, size, size);
    m_edit->setTextMargins(0, 0, m_clear->isVisible() ? size + 8 : 0, 0);
}

void AddressSearchField::onTextEdited(const QString& text)
{
    Q_EMIT textEdited(text);
    // Raised before the length check, so that text which became too short also voids an answer
    // still on its way.
    ++m_requestSerial;
    if (text.size() < m_options.minimumLength) {
        m_debounce->stop();
        m_list->close();
        return;
    }
    m_debounce->start();
}

QCoro::Task<> AddressSearchField::requestSuggestions(QString input)
{
    QPointer<AddressSearchField> self(this);
    const quint64 serial = m_requestSerial;
    if (!m_places)
        co_return;
    auto asking = m_places->autocomplete(input);
    const std::optional<QList<PlaceSuggestion>> answer = co_await asking;
    // Only the answer to what the field still holds is shown.
    if (!self || serial != m_requestSerial)
        co_return;
    // No answer closes the list, while an empty answer opens it with the notice.
    m_suggestions = answer.value_or(QList<PlaceSuggestion>{});
    if (!answer) {
        m_list->close();
        co_return;
    }
    QStringList rows;
    for (const PlaceSuggestion& suggestion : std::as_const(m_suggestions))
        rows.append(suggestion.description);
    m_list->open(rows, rows.isEmpty() ? noPredictions : QString());
    Q_EMIT suggestionsShown();
}

bool AddressSearchField::isListOpen() const
{
    return m_list->isOpen();
}

QStringList AddressSearchField::shownSuggestions() const
{
    return m_list->rows();
}

void AddressSearchField::pick(int row)
{
    // Under the notice there are no suggestions, so picking that row ends here.
    if (row < 0 || row >= m_suggestions.size())
        return;
    const PlaceSuggestion suggestion = m_suggestions.at(row);
    m_debounce->stop();
    ++m_requestSerial;
    m_list->close();
    const quint64 serial = ++m_pickSerial;
    Q_EMIT placeSelected(suggestion);
    if (suggestion.placeId)
        confirmCoordinates(suggestion, serial);
}

// The suggestion is taken by value because the coroutine outlives the call that started it.
QCoro::Task<> AddressSearchField::confirmCoordinates(PlaceSuggestion suggestion, quint64 pick)
{
    QPointer<AddressSearchField> self(this);
    if (!m_places)
        co_return;
    auto locating = m_places->placeHasLocation(*suggestion.placeId);
    const bool located = co_await locating;
    // A later pick wins: an earlier pick's confirmation must not write its address over it.
    if (!self || pick != m_pickSerial || !located)
        co_return;
    Q_EMIT placeConfirmed(suggestion);
}

bool AddressSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::Resize)
        updateClearButton();
    return QWidget::eventFilter(watched, event);
}
