#pragma once

#include "model/SessionEnums.h"
#include "ui/widgets/TintedBox.h"

class PlainLabel;

// The full-width banner over a blocked home screen: login required, or the company is gone. Kept while
// the page is blocked; a new reason relabels it in place.
class CompanyAccessBanner : public TintedBox
{
    Q_OBJECT

public:
    CompanyAccessBanner(LockReason reason, QWidget* parent);

    LockReason reason() const { return m_reason; }
    void setReason(LockReason reason);

Q_SIGNALS:
    void actionRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render(LockReason reason);

    LockReason m_reason;
    QColor m_colour;
    PlainLabel* m_glyph;
    PlainLabel* m_title;
    PlainLabel* m_message;
    TintedBox* m_button;
    PlainLabel* m_buttonGlyph = nullptr;
    PlainLabel* m_buttonText;
};
