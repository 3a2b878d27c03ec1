/*
 * Suggests addresses while the user types and reports the one picked. An edit restarts a timer;
 * when it fires, the text goes to the places client and the answer fills a list laid over the
 * window. A pick emits placeSelected at once and, if the place's location is confirmed, a second
 * time. Two counters discard late answers: m_requestSerial moves with edits, m_pickSerial with
 * picks. The keyboard focus stays in the line edit, so the event filter steers the list from
 * there.
 */
#include "screens/project/AddressSearchField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString noPredictions = QStringLiteral("No predictions...");

} // namespace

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
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setToolTip(QStringLiteral("Clear address"));
    // The click does not empty the field; it hides the list and leaves the rest to the receiver of
    // clearRequested.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        closeList();
        Q_EMIT clearRequested();
    });

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(m_options.debounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] { requestSuggestions(m_edit->text()); });
    // textEdited fires for the user's edits alone, textChanged for setText() as well: a text set
    // by code updates the clear button but starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, &AddressSearchField::onTextEdited);
    connect(m_edit, &QLineEdit::textChanged, this, &AddressSearchField::updateClearButton);
    m_edit->installEventFilter(this);
    updateClearButton();
}

AddressSearchField::~AddressSearchField()
{
    // The list lives in the window so that it can overlap the rest of the form.
    delete m_list.data();
}

QString AddressSearchField::text() const
{
    return m_edit->text();
}

void AddressSearchField::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

// The button is a square inside the line edit, 4 pixels from top and bottom. In a field 300 wide
// and 36 high it is 28 in size and sits at x = 266; the right text margin of 34 keeps the text
// from running under it.
void AddressSearchField::updateClearButton()
{
    m_clear->setVisible(!m_edit->text().isEmpty());
    const int size = m_edit->height() - 8;
    m_clear->setGeometry(m_edit->width() - size - 6, 4, size, size);
    m_edit->setTextMargins(0, 0, m_clear->isVisible() ? size + 6 : 0, 0);
}

void AddressSearchField::onTextEdited(const QString& text)
{
    Q_EMIT textEdited(text);
    // Raised before the length check so that a short text also outdates a running request. With a
    // minimum of 3, going from "abc" to "ab" stops the timer, hides the list and makes a late
    // answer for "abc" be dropped.
    ++m_requestSerial;
    if (text.size() < m_options.minimumLength) {
        m_debounce->stop();
        closeList();
        return;
    }
    // Starting a running timer begins its interval anew, so a quick series of edits leads to one
    // request after the last.
    m_debounce->start();
}

QCoro::Task<> AddressSearchField::requestSuggestions(QString input)
{
    QPointer<AddressSearchField> self(this);
    const quint64 serial = m_requestSerial;
    if (!m_places)
        co_return;
    const std::optional<QList<PlaceSuggestion>> answer = co_await m_places->autocomplete(input);
    // Only the answer to what the field still holds is shown.
    if (!self || serial != m_requestSerial)
        co_return;
    m_suggestions = answer.value_or(QList<PlaceSuggestion>{});
    // No answer at all closes the list, while an answer without places still opens it, with the
    // "No predictions..." row.
    if (!answer) {
        closeList();
        co_return;
    }
    showList();
}

void AddressSearchField::showList()
{
    QWidget* host = window();
    if (!m_list) {
        m_list = new QListWidget(host);
        m_list->setObjectName(QStringLiteral("project_form_address_suggestions"));
        m_list->setFocusPolicy(Qt::NoFocus);
        m_list->setUniformItemSizes(true);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    }
    m_list->clear();
    if (m_suggestions.isEmpty()) {
        auto* item = new QListWidgetItem(noPredictions, m_list);
        item->setFlags(Qt::NoItemFlags);
    }
    for (const PlaceSuggestion& suggestion : std::as_const(m_suggestions))
        new QListWidgetItem(suggestion.description, m_list);
    // The height fits the rows up to maxListHeight: 3 rows of 24 with a frame of 1 need 3 * 24 + 2
    // = 74.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), 1);
    const int height = qMin(m_options.maxListHeight, rowHeight * m_list->count() + 2 * m_list->frameWidth());
    // The list is a child of the window, so the field's lower left corner is mapped to window
    // coordinates again each time it is shown.
    const QPoint below = m_edit->mapTo(host, QPoint(0, m_edit->height() + 2));
    m_list->setGeometry(below.x(), below.y(), m_edit->width(), height);
    m_list->show();
    m_list->raise();
    Q_EMIT suggestionsShown();
}

void AddressSearchField::closeList()
{
    if (m_list)
        m_list->hide();
}

bool AddressSearchField::isListOpen() const
{
    return m_list && m_list->isVisible();
}

// Read from the list widget, so the "No predictions..." row is included when it is showing.
QStringList AddressSearchField::shownSuggestions() const
{
    QStringList texts;
    if (!isListOpen())
        return texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts.append(m_list->item(i)->text());
    return texts;
}

void AddressSearchField::pick(int row)
{
    // Also rejects the "No predictions..." row, which is row 0 while m_suggestions is empty.
    if (row < 0 || row >= m_suggestions.size())
        return;
    const PlaceSuggestion suggestion = m_suggestions.at(row);
    closeList();
    const quint64 serial = ++m_pickSerial;
    Q_EMIT placeSelected(suggestion);
    if (suggestion.placeId)
        confirmCoordinates(suggestion, serial);
}

// Repeats placeSelected with the same suggestion once its location is confirmed, so receivers must
// cope with getting it twice. The caller makes sure that placeId is set, as it is dereferenced
// here.
QCoro::Task<> AddressSearchField::confirmCoordinates(PlaceSuggestion suggestion, quint64 pick)
{
    QPointer<AddressSearchField> self(this);
    if (!m_places)
        co_return;
    const bool located = co_await m_places->placeHasLocation(*suggestion.placeId);
    // A later pick wins: an earlier pick's confirmation must not write its address over it.
    if (!self || pick != m_pickSerial || !located)
        co_return;
    Q_EMIT placeSelected(suggestion);
}

bool AddressSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::Resize)
        updateClearButton();
    // Returning true keeps a key from the line edit. With the list closed, or for other keys, the
    // line edit handles it as usual.
    if (watched == m_edit && event->type() == QEvent::KeyPress && isListOpen()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int rows = m_suggestions.size();
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            // The list is open with just the "No predictions..." row; leaving here also avoids a
            // division by zero below.
            if (rows == 0)
                return true;
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Adding rows before the modulo wraps at both ends: with 3 rows, Down from 2 gives 6 %
            // 3 = 0 and Up from 0 gives 2 % 3 = 2. With no current row (-1), Down starts at 0.
            m_list->setCurrentRow((m_list->currentRow() + step + rows) % rows);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without a current row, Enter goes on to the line edit and the list stays open.
            if (m_list->currentRow() >= 0 && rows > 0) {
                pick(m_list->currentRow());
                return true;
            }
            break;
        case Qt::Key_Escape:
            closeList();
            return true;
        default:
            break;
        }
    }
    // The check waits 150 ms, so focus that comes back within that time leaves the list open. With
    // this as context, the call is dropped if the field is destroyed first.
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        QTimer::singleShot(150, this, [this] {
            if (!m_edit->hasFocus())
                closeList();
        });
    return QWidget::eventFilter(watched, event);
}
