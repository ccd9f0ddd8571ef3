/*
 * Passes each posted object straight on as a signal, storing nothing.
 */
#include "window_requests/WindowRequests.h"

void WindowRequests::post(const Object& object) {
    emit openSettingsRequest(object);
}
