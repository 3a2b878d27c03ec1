#pragma once

#include <QStringList>

#include <optional>

#include "core/services/PhotoPass.h"

// A photo pass that counts its runs, and fails as a whole when told to.
class FakePhotoPass : public PhotoPass
{
public:
    QCoro::Task<int> processQueue() override;

    int runs = 0;
    int linked = 0;
    std::optional<QString> failure;
    // Shared with other fakes, to check what ran before what.
    QStringList* log = nullptr;
};
