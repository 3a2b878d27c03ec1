#pragma once

// The periodic check that the signed-in company still exists and is active
// (companyValidationControllerProvider). start() returns at once and begins one loop unless one runs;
// stop() ends it, also a check that is on its way.

class CompanyValidationController
{
public:
    virtual ~CompanyValidationController() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// No company to check.
class UnconfiguredCompanyValidationController : public CompanyValidationController
{
public:
    void start() override { m_started = true; }
    void stop() override { m_started = false; }
    bool isStarted() const { return m_started; }

private:
    bool m_started = false;
};
