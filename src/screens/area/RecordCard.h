#pragma once

#include <QPointer>
#include <QStringList>

#include <optional>

#include "ui/photos/PhotoTile.h"
#include "ui/widgets/TintedBox.h"

class CardActionButton;
class PlainLabel;
class QHBoxLayout;
struct Fixture;
struct Pole;

// One pole or fixture of the area screen: thumbnail, title, quantity badge, two summary lines and the
// buttons that open, template, copy and delete it. It decides nothing; the screen says what they do.
class RecordCard : public TintedBox
{
    Q_OBJECT

public:
    struct Content
    {
        QString id;
        QString title;
        int quantity = 1;
        bool damaged = false;
        QString firstLine;
        QString secondLine;
        std::optional<QString> photo;
        char32_t fallbackIcon = 0;
        bool isPole = false;

        bool operator==(const Content&) const = default;
    };
    static Content of(const Pole& pole);
    static Content of(const Fixture& fixture);

    RecordCard(const Content& content, bool isReadOnly, bool compact, PhotoTile::Services tiles,
        QWidget* parent = nullptr);

    // Brings the card up to date in place: the texts change where they differ, and the buttons take
    // their labels, widths and rights where they stand, so they keep their places in the window's Tab
    // chain and the keyboard focus. Turned read-only, the card shows View alone; the focus on a button
    // that goes moves to it.
    void setValues(const Content& content, bool isReadOnly, bool compact);

    const Content& content() const { return m_content; }
    // The first photo's tile; null while the card shows its fallback icon.
    PhotoTile* thumbnail() const;
    QStringList actionLabels() const;
    bool isCompact() const { return m_compact; }

Q_SIGNALS:
    void openRequested();
    void templateRequested();
    void copyRequested();
    void deleteRequested();

private:
    void buildActions();
    void showActions();
    void showPhoto(const std::optional<QString>& photo);

    Content m_content;
    bool m_isReadOnly;
    bool m_compact;
    PhotoTile::Services m_tiles;
    TintedBox* m_thumbnail = nullptr;
    QWidget* m_fallbackIcon = nullptr;
    QPointer<PhotoTile> m_photo;
    PlainLabel* m_title = nullptr;
    PlainLabel* m_badge = nullptr;
    QWidget* m_damage = nullptr;
    PlainLabel* m_firstLine = nullptr;
    PlainLabel* m_secondLine = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
    // Open, template, copy and delete, in the order Tab takes them.
    QList<CardActionButton*> m_buttons;
};
