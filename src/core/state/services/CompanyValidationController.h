#pragma once

// The periodic check that the signed-in company still exists and is active
// (companyValidationControllerProvider). start() returns at once; only the first call counts.

class CompanyValidationController
{
public:
    virtual ~CompanyValidationController() = default;
    virtual void start() = 0;
};

// No company to check.
class UnconfiguredCompanyValidationController : public CompanyValidationController
{
public:
    void start() override { m_started = true; }
    bool isStarted() const { return m_started; }

private:
    bool m_started = false;
};
