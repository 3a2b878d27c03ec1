#pragma once

// The shared delete confirmation: "Delete <kind>?", the item in a card, Cancel and Delete.
//   auto asking = showDeleteConfirmation(this, area.name, QStringLiteral("area"));
//   if (co_await asking) { ...delete... }
// True only when the user chose "Delete"; Cancel, Escape and a tap on the barrier give false.

#include <QCoroTask>
#include <QWidget>

#include <optional>

class PhosphorIcon;
class PlainLabel;
class DialogActionButton;

class DeleteConfirmationDialog : public QWidget
{
    Q_OBJECT

public:
    DeleteConfirmationDialog(const QString& itemName, const QString& kind,
        const std::optional<QString>& subtitle = {}, std::optional<char32_t> icon = {},
        QWidget* parent = nullptr);

    // The icon for a kind (compared whole, in lower case) when none is given.
    static char32_t iconForKind(const QString& kind);

    char32_t icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
};

QCoro::Task<bool> showDeleteConfirmation(QWidget* from, const QString& itemName, const QString& kind,
    std::optional<QString> subtitle = {}, std::optional<char32_t> icon = {});
