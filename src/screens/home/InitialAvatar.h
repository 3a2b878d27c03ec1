#pragma once

#include <QWidget>

// A round avatar with the first letter of a name, in the name's avatar colour (creator groups).
class InitialAvatar : public QWidget
{
    Q_OBJECT

public:
    InitialAvatar(const QString& name, int size, QWidget* parent);

    QString letter() const;
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};
