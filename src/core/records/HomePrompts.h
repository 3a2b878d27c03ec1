#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

#include "model/Project.h"

// The questions the home screen's flows ask the auditor. The screen answers them with its dialogs and
// sheets; tests answer them from a script.
class HomePrompts
{
public:
    // Keeps a new audit; false when it was refused, so the form stays open with what was typed.
    using StoreAudit = std::function<QCoro::Task<bool>(Project)>;

    virtual ~HomePrompts() = default;

    // A prepaid company without credits: true to go on at the overage rate.
    virtual QCoro::Task<bool> confirmOverage(double auditRate) = 0;
    // The audit form for a new audit; the stored audit, or none when the form was closed.
    virtual QCoro::Task<std::optional<Project>> newAuditForm(StoreAudit store) = 0;
    virtual QCoro::Task<bool> confirmDelete(Project audit) = 0;
    virtual QCoro::Task<bool> confirmEndSession(Project audit) = 0;
    virtual QCoro::Task<> sessionStarted(Project audit) = 0;
    virtual void showMessage(const QString& text) = 0;
    // A notice of something that failed, drawn as such.
    virtual void showFailure(const QString& text) = 0;
};
