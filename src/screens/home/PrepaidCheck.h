#pragma once

#include "model/CompanyBillingInfo.h"

// Prepaid billing with no credit left (zero, negative, or an empty credit column read as 0).
inline bool isPrepaidExhausted(const CompanyBillingInfo& billing)
{
    return billing.billingMode == QLatin1String("prepaid") && billing.prepaidCredits < 1;
}
