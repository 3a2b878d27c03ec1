#pragma once

#include "model/SessionEnums.h"
#include "ui/widgets/TintedBox.h"

// The full-width banner over a blocked home screen: login required, or the company is gone.
class CompanyAccessBanner : public TintedBox
{
    Q_OBJECT

public:
    CompanyAccessBanner(LockReason reason, QWidget* parent);

Q_SIGNALS:
    void actionRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
