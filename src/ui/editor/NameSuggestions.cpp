#include "ui/editor/NameSuggestions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStringListModel>

namespace {

// A completer lists nothing for an empty text; an empty field offers every name instead, once it is
// entered and whenever its text is erased.
class OfferAllWhenEmpty : public QObject
{
public:
    OfferAllWhenEmpty(QLineEdit* field, QCompleter* completer)
        : QObject(field)
        , m_field(field)
        , m_completer(completer)
    {
        field->installEventFilter(this);
        // Queued: the field hides the list after its own textEdited, which comes first.
        connect(field, &QLineEdit::textEdited, this, &OfferAllWhenEmpty::offer, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::FocusIn) {
            // Not when the focus comes back from the list itself or from another window.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                offer();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void offer()
    {
        if (!m_field->hasFocus() || !m_field->text().isEmpty() || m_field->isReadOnly()
            || m_completer->model()->rowCount() == 0)
            return;
        m_completer->setCompletionPrefix(QString());
        m_completer->complete();
    }

    QLineEdit* m_field;
    QCompleter* m_completer;
};

} // namespace

QStringListModel* addNameSuggestions(QLineEdit* field, const std::function<void(const QString&)>& onPick)
{
    auto* names = new QStringListModel(field);
    auto* completer = new QCompleter(names, field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(6);
    field->setCompleter(completer);
    new OfferAllWhenEmpty(field, completer);
    // Held by the completer: a line edit that loses the focus drops every connection from its completer
    // to itself, and a name picked after that would show in the field without reaching the form.
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), completer, onPick);
    return names;
}
