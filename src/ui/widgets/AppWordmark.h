#pragma once

// The logo, "VORDA" and "by KELTO" in one row, as the home header shows them. In a narrow window it
// gives up the byline first, then the logo; the name itself is never cut.

#include <QWidget>

class AppLogoPicture;
class PlainLabel;

class AppWordmark : public QWidget
{
    Q_OBJECT

public:
    explicit AppWordmark(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width of the row with the logo and, when asked, the byline; hidden parts count too.
    int widthWith(bool logo, bool byline) const;

    AppLogoPicture* m_logo;
    PlainLabel* m_title;
    PlainLabel* m_byline;
};
