#include "ui/editor/NameSuggestions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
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

// An open list owns the pointer: a click beside it only closed it, so the field aimed at never got the
// focus and what was typed next went into the field the list belongs to. Here the click that closes the
// list also puts the focus where it was aimed.
class PassClickOn : public QObject
{
public:
    PassClickOn(QLineEdit* field, QAbstractItemView* popup)
        : QObject(field)
        , m_field(field)
        , m_popup(popup)
    {
        // After the completer's own filter, so this one sees the press first.
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_popup || event->type() != QEvent::MouseButtonPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (m_popup->rect().contains(m_popup->mapFromGlobal(global))) {
            return QObject::eventFilter(watched, event);
        }
        m_popup->hide();
        QWidget* window = m_field->window();
        QWidget* target = window->childAt(window->mapFromGlobal(global));
        while (target && !(target->focusPolicy() & Qt::ClickFocus)) {
            target = target->parentWidget();
        }
        if (target && target != m_field && target->isEnabled() && target->window() == window) {
            target->setFocus(Qt::MouseFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                edit->setCursorPosition(edit->cursorPositionAt(edit->mapFromGlobal(global)));
            }
        }
        return true;
    }

private:
    QLineEdit* m_field;
    QAbstractItemView* m_popup;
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
    new PassClickOn(field, completer->popup());
    // Held by the completer: a line edit that loses the focus drops every connection from its completer
    // to itself, and a name picked after that would show in the field without reaching the form.
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), completer, onPick);
    return names;
}
