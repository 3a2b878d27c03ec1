#pragma once

// The photo pass (photoPassProvider): uploads the queued photo files and links them into their cloud
// rows. The sync engine runs it after each push; "Sync Now" runs it once more.
//   auto pass = ref.read(photoPassProvider)->processQueue();
//   int linked = co_await pass;

#include <QCoroTask>

class PhotoPass
{
public:
    virtual ~PhotoPass() = default;
    // The number of rows linked in this pass; 0 when the device may not upload. Throws for a failure of
    // the pass as a whole.
    virtual QCoro::Task<int> processQueue() = 0;
};

// Not signed in to a company: there is nowhere to upload to.
class UnconfiguredPhotoPass : public PhotoPass
{
public:
    QCoro::Task<int> processQueue() override;
};
