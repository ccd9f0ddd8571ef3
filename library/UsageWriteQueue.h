#pragma once

#include <QString>
#include <functional>
#include <optional>

// Runs usage-file writes one after another, in the order they were handed over.
// A write answers nothing on success or the sentence that says what went wrong.
class UsageWriteQueue {
public:
    using Write = std::function<std::optional<QString>()>;
    using Completion = std::function<void(std::optional<QString>)>;

    virtual ~UsageWriteQueue() = default;

    // Queues the write and returns at once; the completion runs later on the main thread.
    virtual void writeLater(Write write, Completion completion) = 0;
    // Runs the write after every earlier one has finished, and waits for its answer.
    virtual std::optional<QString> writeNow(Write write) = 0;
};
