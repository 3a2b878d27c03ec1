#pragma once

// A label that always shows its text as it stands (never as rich text or a link), for names, audit
// names and anything else that other users or outside services wrote.
//   auto* name = new PlainLabel(project.name, AppTextStyles::sectionTitle(), this);

#include "core/app/TextStyle.h"

#include <QLabel>

class PlainLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
    PlainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    // At most `lines` lines, the last one cut with an ellipsis (0: no limit).
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // The text as drawn, after cutting.
    QString shownText() const;
    QString fullText() const { return m_fullText; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
    int m_maxLines = 0;
};
