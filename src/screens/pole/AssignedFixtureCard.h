#pragma once

// One fixture assigned to the pole: a card with a gold lamp, the fixture's name over its type, and a
// remove button at its end. It is painted in one widget (a card of labels and buttons made the editor of
// a pole with many fixtures slow to open), with two Tab stops: the card, where Enter or Space opens the
// fixture, and its remove button, where they unassign it.

#include <QWidget>

#include "model/Fixture.h"

class AssignedFixtureCard : public QWidget
{
    Q_OBJECT

public:
    enum class Part { none, card, remove };

    AssignedFixtureCard(const Fixture& fixture, QWidget* parent);

    const QString& fixtureId() const { return m_id; }
    // Where the remove button is drawn, in the card's coordinates.
    QRect removeRect() const;
    // The part that has the keyboard focus (none while the card has no focus).
    Part focusedPart() const { return hasFocus() ? m_focusPart : Part::none; }
    // The focus came by keyboard and its ring shows.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(const QString& fixtureId);
    void removed(const QString& fixtureId);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Part partAt(const QPoint& at) const;
    void activate(Part part);

    QString m_id;
    QString m_name;
    QString m_type;
    Part m_focusPart = Part::card;
    Part m_hovered = Part::none;
    Part m_pressed = Part::none;
    bool m_keyboardFocus = false;
};
