#pragma once

// Why a shortcut recording ended.
enum class RecordingEndReason {
    // The user pressed Escape.
    escape,
    // A combination was accepted.
    capture,
    // The field lost the focus, or its capture was cancelled.
    focusTransfer,
};
