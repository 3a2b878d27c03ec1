#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QScrollArea;
class TintedBox;

// The pieces that the team-online dialog and the live-session sheet share: who is here, how many.

// A round letter avatar with the green online dot at its lower right.
class OnlineAvatar : public QWidget
{
public:
    struct Metrics
    {
        int diameter;
        int letterSize;
        int dotSize;
    };

    OnlineAvatar(const QString& letter, const QColor& colour, Metrics metrics, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letter;
    QColor m_colour;
    Metrics m_metrics;
};

// The green pill with a dot and the number of people; the number's label is named `countName`.
TintedBox* liveCountPill(qsizetype count, const QString& countName, QWidget* parent);

// A scroll area around a list of rows, as tall as its rows up to 360 pixels. It takes no focus: the
// arrow, page, Home and End keys that reach `parent` scroll it.
QScrollArea* peopleScrollArea(QWidget* list, int naturalHeight, QWidget* parent);
