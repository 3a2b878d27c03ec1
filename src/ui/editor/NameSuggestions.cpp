#include "ui/editor/NameSuggestions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QWindow>

#include "model/DisplayText.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"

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
        // The press is handed on below; the window system's own replay would press a second time.
        popup->setAttribute(Qt::WA_NoMouseReplay);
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
        QWidget* under = window->childAt(window->mapFromGlobal(global));
        QWidget* target = under;
        while (target && !(target->focusPolicy() & Qt::ClickFocus)) {
            target = target->parentWidget();
        }
        if (target && target != m_field && target->isEnabled() && target->window() == window) {
            target->setFocus(Qt::MouseFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                edit->setCursorPosition(edit->cursorPositionAt(edit->mapFromGlobal(global)));
                return true;
            }
        }
        // A button or an Add tile acts on the click as if no list had been open: the press goes to the
        // window, which hands it to what lies under the pointer and routes the release there.
        QWindow* handle = window->windowHandle();
        if (under && under != m_field && !m_field->isAncestorOf(under) && handle) {
            const QPointF local = handle->mapFromGlobal(press->globalPosition());
            // At once: a release already queued behind this press must find the button down.
            QMouseEvent handed(QEvent::MouseButtonPress, local, local, press->globalPosition(),
                press->button(), press->buttons(), press->modifiers(), press->pointingDevice());
            QCoreApplication::sendEvent(handle, &handed);
        }
        return true;
    }

private:
    QLineEdit* m_field;
    QAbstractItemView* m_popup;
};

constexpr int kRowHeight = 40;
constexpr int kRadius = 8;
constexpr int kInset = 4; // between the panel's edge and a row's highlight

// One name a row: the optional icon in grey, the name as plain text, the row under the pointer or the
// keyboard on a lighter fill.
class SuggestionRow : public QStyledItemDelegate
{
public:
    SuggestionRow(char32_t icon, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_icon(icon)
    { }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF row = QRectF(option.rect).adjusted(kInset, kInset / 2, -kInset, -kInset / 2);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(AppColors::border));
            p->drawRoundedRect(row, 6, 6);
        }
        qreal x = row.left() + 12;
        if (m_icon) {
            p->setFont(AppFonts::iconFont(16));
            p->setPen(QColor(AppColors::textSecondary));
            p->drawText(QRectF(x, row.top(), 16, row.height()), Qt::AlignCenter, AppFonts::iconText(m_icon));
            x += 16 + 10;
        }
        p->setFont(AppFonts::sansFont(14));
        p->setPen(QColor(AppColors::textPrimary));
        const QRectF text(x, row.top(), row.right() - 12 - x, row.height());
        const QString name = p->fontMetrics().elidedText(
            ::displayText(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, int(text.width()));
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        p->restore();
    }

private:
    char32_t m_icon;
};

// The completer's list: a dark panel with rounded corners, never wider or higher than the editors allow.
class SuggestionList : public QListView
{
public:
    explicit SuggestionList(QWidget* parent)
        : QListView(parent)
    {
        setObjectName(QStringLiteral("name_suggestions"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        setMouseTracking(true);
        viewport()->setAutoFillBackground(false);
        setMaximumSize(kSuggestionsMaxWidth, kSuggestionsMaxHeight);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(viewport());
            p.setRenderHint(QPainter::Antialiasing);
            // Under the rows, on the viewport, which fills the frameless list.
            const QRectF panel = QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            p.setPen(QPen(QColor(AppColors::border), 1));
            p.setBrush(QColor(AppColors::card));
            p.drawRoundedRect(panel, kRadius, kRadius);
        }
        QListView::paintEvent(event);
    }
};

} // namespace

QStringListModel* addNameSuggestions(
    QLineEdit* field, const std::function<void(const QString&)>& onPick, char32_t rowIcon)
{
    auto* names = new QStringListModel(field);
    auto* completer = new QCompleter(names, field);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(kSuggestionsMaxHeight / kRowHeight);
    auto* list = new SuggestionList(field);
    completer->setPopup(list);
    // After setPopup, which gives the list a delegate of the completer's own.
    list->setItemDelegate(new SuggestionRow(rowIcon, list));
    // Made a popup by the completer: without a frame of the system's, so the rounded corners show.
    list->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    field->setCompleter(completer);
    new OfferAllWhenEmpty(field, completer);
    new PassClickOn(field, completer->popup());
    // Held by the completer: a line edit that loses the focus drops every connection from its completer
    // to itself, and a name picked after that would show in the field without reaching the form.
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), completer, onPick);
    return names;
}
