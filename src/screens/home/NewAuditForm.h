#pragma once

#include <QWidget>

#include "model/Project.h"

class QLineEdit;

// The smallest form that starts a new audit: its name, address and client. It stays open while the
// audit is being saved, so that nothing typed is lost when the save is refused.
class NewAuditForm : public QWidget
{
    Q_OBJECT

public:
    explicit NewAuditForm(QWidget* parent = nullptr);

    // The audit as typed, without owner fields; none while the name is blank.
    std::optional<Project> draft() const;
    void setBusy(bool busy);

Q_SIGNALS:
    void submitted();
    void cancelled();

private:
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_client;
    QWidget* m_create;
};
