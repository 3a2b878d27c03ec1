/*
 * Swaps one child notice for another in a column, starting hidden; the last text decides whether a
 * call does anything.
 */
#include "ui/widgets/NoticeSlot.h"

#include <QApplication>
#include <QVBoxLayout>

#include "ui/widgets/CloudNotice.h"

NoticeSlot::NoticeSlot(QString namePrefix, int topMargin, QWidget* parent)
    : QWidget(parent)
    , m_namePrefix(std::move(namePrefix))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, topMargin, 0, 0);
    column->setSpacing(0);
    hide();
}

void NoticeSlot::setNotice(const QString& text, const std::function<void()>& retry)
{
    // A repeated text returns here, so the `retry` passed with it is not taken up.
    if (text == m_shown)
        return;
    m_shown = text;
    // Read before the old notice is hidden, since hiding a focused widget takes its focus away.
    QString focusName;
    if (QWidget* focused = QApplication::focusWidget();
        m_notice && focused && m_notice->isAncestorOf(focused))
        focusName = focused->objectName();
    if (m_notice) {
        layout()->removeWidget(m_notice);
        m_notice->hide();
        // Deferred deletion keeps the old button alive if its own click led here.
        m_notice->deleteLater();
    }
    m_notice = text.isEmpty() ? nullptr : makeCloudNotice(text, m_namePrefix, retry, this);
    if (m_notice) {
        layout()->addWidget(m_notice);
        m_notice->show();
    }
    setVisible(!text.isEmpty());
    if (m_notice && !focusName.isEmpty()) {
        if (auto* target = m_notice->findChild<QWidget*>(focusName))
            target->setFocus(Qt::OtherFocusReason);
    }
}
