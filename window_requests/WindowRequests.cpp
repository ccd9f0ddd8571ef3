#include "window_requests/WindowRequests.h"

WindowRequests& WindowRequests::shared() {
    static WindowRequests requests;
    return requests;
}

void WindowRequests::post(const Object& object) {
    emit openSettingsRequest(object);
}
