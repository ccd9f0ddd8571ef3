/*
 * Each activation is recorded, even one of the already active window.
 */
#include "tests/support/fakes/FakeWindowActivation.h"

void FakeWindowActivation::activate(quint64 window) {
    activated.push_back(window);
    active = window;
}
