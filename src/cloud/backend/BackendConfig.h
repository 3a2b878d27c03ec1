#pragma once

#include <QString>

// Where the backend is and the public key it hands out to every client; both are deployment settings.
struct BackendConfig
{
    QString url;
    QString anonKey;
};
