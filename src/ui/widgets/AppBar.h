#pragma once

// The bar at the top of a page: a back button (shown when there is a page to go back to), the title
// and optional actions on the right.
//   auto* bar = new AppBar(tr("Settings"), this);
//   bar->addAction(button);

#include <QWidget>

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
    QToolButton* backButton() const { return m_back; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
};
