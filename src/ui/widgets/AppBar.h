#pragma once

// The bar at the top of a page: a back button (shown when there is a page to go back to), the title
// and optional actions on the right.
//   auto* bar = new AppBar(tr("Settings"), this);
//   bar->addAction(button);

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

class AppBar : public QWidget
{
    Q_OBJECT

public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void addAction(QWidget* action);
    // The leading button becomes a close button ("X", always shown) that runs `close` instead of going back.
    void setCloseAction(std::function<void()> close);
    QToolButton* backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    std::function<void()> m_close;
};
