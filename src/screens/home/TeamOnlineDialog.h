#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// Who of the team is online now, read once when the dialog opens.
class TeamOnlineDialog : public QWidget
{
    Q_OBJECT

public:
    struct Member
    {
        QString name;
        bool viewingAudit = false;
    };

    TeamOnlineDialog(const QList<Member>& members, QWidget* parent);

    static QColor rowColor(int position);

Q_SIGNALS:
    void finished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
