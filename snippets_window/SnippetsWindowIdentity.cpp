/*
 * Names the window the view has landed in, then hands it to SnippetsWindowModel.
 */
#include "snippets_window/SnippetsWindowIdentity.h"

#include "snippets_window/SnippetsWindowModel.h"

void SnippetsWindowIdentity::Marker::landed(QWidget* window) {
    window->setObjectName(SnippetsWindowModel::windowIdentifier);
    SnippetsWindowModel::setWindow(window);
}
