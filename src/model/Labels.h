#pragma once

#include <QString>

#include "model/FixtureEnums.h"
#include "model/PoleEnums.h"
#include "model/ProjectEnums.h"

// One label function for the two voltage enumerations, whose values share names and order.
inline QString voltageLabel(Voltage value)
{
    return enumLabel(value);
}

inline QString voltageLabel(PoleVoltage value)
{
    return enumLabel(value);
}

// The ARGB colour of every status chip and status dot of an audit.
constexpr quint32 auditStatusColor(AuditStatus status)
{
    switch (status) {
    case AuditStatus::draft:
        return 0xFF616161;
    case AuditStatus::inProgress:
        return 0xFFE89830;
    case AuditStatus::completed:
        return 0xFF4CAF50;
    }
    return 0xFF616161;
}
