#pragma once

#include <QUuid>
#include <QWidget>
#include <optional>

class WindowFront;

// The one pending request to front the settings window, which serves the help, statistics, preferences and
// about kinds. The first settings window to come up consumes it; it lapses after three seconds.
class SettingsFrontRequest {
public:
    struct Token {
        QUuid id;
        // Seconds of system uptime.
        double deadline = 0;
    };

    // Fronts through `front`, on its clock.
    explicit SettingsFrontRequest(WindowFront& front);

    const std::optional<Token>& token() const { return m_token; }
    // A new token valid for three seconds, replacing any other.
    void request();
    // Drops the token only while it is still the one with `id`.
    void clearIfCurrent(const QUuid& id);
    // Consumes a pending token and fronts the window when the token has not expired.
    void frontIfPending(QWidget* window);

private:
    WindowFront& m_front;
    std::optional<Token> m_token;
};
