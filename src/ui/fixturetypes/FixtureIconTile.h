#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "model/FixtureEnums.h"
#include "ui/fixturetypes/FixtureTypeIconPainter.h"

struct Fixture;
class QVariantAnimation;
class TileGlowEffect;

// The square picture of a fixture: its type's drawing on a dark rounded tile that glows in the colour of
// its colour temperature, with a gold "×N" badge when it has more than one lamp. It reads only the type,
// the lamps per fixture and the colour temperature; a change of any of them cross-fades the drawing.
class FixtureIconTile : public QWidget
{
    Q_OBJECT

public:
    FixtureIconTile(const Fixture& fixture, qreal size, QWidget* parent);

    void setFixture(const Fixture& fixture);

    const FixtureTypeIconPainter& drawing() const { return m_current; }
    // "×" and the lamp count, or empty when there is no badge.
    QString badgeText() const;
    bool isCrossFading() const;
    QColor glowColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBadge(QPainter& painter) const;

    qreal m_size;
    FixtureTypeIconPainter m_current;
    std::optional<FixtureTypeIconPainter> m_previous;
    qreal m_fade = 1.0; // 0 at the start of a cross-fade, 1 once the new drawing shows alone
    QColor m_glowFrom;
    QColor m_glowTo;
    QPointer<QVariantAnimation> m_fadeAnimation;
    QPointer<QVariantAnimation> m_glowAnimation;
    QPointer<TileGlowEffect> m_glow;
};
