#pragma once

#include <QCoroTask>
#include <QWidget>

// Tells the user that the cloud no longer accepts their session. It only informs: it changes no
// session and no setting.
class SessionExpiredDialog : public QWidget
{
    Q_OBJECT

public:
    explicit SessionExpiredDialog(QWidget* parent = nullptr);

Q_SIGNALS:
    void finished();
};

QCoro::Task<> showSessionExpiredDialog(QWidget* from);
