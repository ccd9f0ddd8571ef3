/*
 * Both operations are inert: setEnabled returns nullopt, which callers read as success.
 */
#include "platform/desktop/LoginItemService.h"

LoginItemService LoginItemService::inactive() {
    return {[] { return Status::notRegistered; }, [](bool) { return std::optional<QString>(); }};
}
