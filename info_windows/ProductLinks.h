#pragma once

#include <QString>
#include <QUrl>

// Addresses the build sets (CMake cache variables KEYQUILL_PRIVACY_POLICY_URL and KEYQUILL_UPDATE_HOST):
// the hosted privacy policy and the host that updates come from; and a mail to the support address.
class ProductLinks {
public:
    static QUrl privacyPolicyURL();
    // A mail to the build's support address; invalid when the address cannot make one.
    static QUrl supportMailURL();
    static QString updateHost();
};
