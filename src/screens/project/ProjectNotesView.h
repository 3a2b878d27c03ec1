#pragma once

// The audit's notes inside its card: as tall as the text up to a few whole lines, then scrolling by
// wheel, drag or keys (a Tab stop then, with a ring), so that a long note neither squeezes the area
// list below it nor is cut off with the rest unreadable.
//   column->addWidget(new ProjectNotesView(*project.summaryNotes, AppTextStyles::meta(), 6, card));

#include <QScrollArea>

#include "ui/theme/TextStyle.h"

class PlainLabel;

class ProjectNotesView : public QScrollArea
{
    Q_OBJECT

public:
    ProjectNotesView(const QString& text, const TextStyle& style, int maxLines, QWidget* parent = nullptr);

    PlainLabel* label() const { return m_label; }
    void setText(const QString& text);
    // The most the view shows before it scrolls: whole lines only.
    int tallestViewport() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls, and is a Tab stop, when the text at this width is taller than the lines shown.
    void fitToWidth();

    PlainLabel* m_label;
    int m_maxLines;
};
